/*
 * Enters a custom keyboard shortcut into GNOME's media-keys settings, unless another shortcut
 * already uses the same keys. ensure() reads the list of custom entries and its own entry,
 * searches the other entries and the desktop's key lists for a clash while its own keys are not
 * set, and then writes what differs. Key combinations are compared in parsed form, because one
 * combination can be spelled in several ways. A clash returns before anything is written.
 */
#include "platform/gsettings/MediaKeysShortcut.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

namespace lumbra {

namespace {

const char* const listSchemaId = "org.gnome.settings-daemon.plugins.media-keys";
// This schema has no fixed path: each custom entry is an instance of it at a path of its own,
// which must be given when it is opened.
const char* const entrySchemaId = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
const char* const listKey = "custom-keybindings";
const QString listPath = QStringLiteral("/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/");

// The desktop's own key lists, besides the media keys: the window manager's, the compositor's and
// the shell's. A schema that is not installed is passed over.
const char* const builtInSchemaIds[] = {
    listSchemaId,
    "org.gnome.desktop.wm.keybindings",
    "org.gnome.mutter.keybindings",
    "org.gnome.mutter.wayland.keybindings",
    "org.gnome.shell.keybindings",
};

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using Settings = std::unique_ptr<GSettings, GObjectUnref>;

// A GSettingsSchema is not a GObject but has its own reference count, so it needs its own deleter.
struct SchemaUnref {
    void operator()(GSettingsSchema* schema) const { g_settings_schema_unref(schema); }
};
using Schema = std::unique_ptr<GSettingsSchema, SchemaUnref>;

// Frees the array together with its strings.
struct StrvFree {
    void operator()(gchar** strings) const { g_strfreev(strings); }
};
using Strings = std::unique_ptr<gchar*, StrvFree>;

struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};

// Copies the strings and leaves the array to the caller; null gives an empty list. A temporary
// Strings as the argument is therefore enough.
QStringList toList(gchar** strings)
{
    QStringList list;
    for (gchar** s = strings; s && *s; ++s)
        list.append(QString::fromUtf8(*s));
    return list;
}

QString stringOf(GSettings* settings, const char* key)
{
    const std::unique_ptr<gchar, GFree> value(g_settings_get_string(settings, key));
    return QString::fromUtf8(value.get());
}

// A combination as a set of modifiers and a key, so that "<Primary><Super><Alt>escape" and
// "<Control><Alt><Super>Escape" are found to be the same.
struct Combination {
    // One bit for each modifier, so neither order nor repetition matters.
    enum : unsigned { Shift = 1, Control = 2, Alt = 4, Super = 8, Meta = 16, Hyper = 32, Release = 64 };
    unsigned modifiers = 0;
    QString key;
    QStringList unknownModifiers;
    friend bool operator==(const Combination&, const Combination&) = default;
};

// "<Primary><Super><Alt>escape" gives 2 | 8 | 4 = 14 and the key "escape". Text with an unclosed
// bracket or without a key, such as "<Super>" or an empty string, gives nothing. Unknown modifiers
// are kept rather than dropped, or a combination with one would equal the same combination without
// it.
std::optional<Combination> parseCombination(const QString& accelerator)
{
    Combination combination;
    QStringView rest = QStringView(accelerator).trimmed();
    while (rest.startsWith(u'<')) {
        const qsizetype end = rest.indexOf(u'>');
        if (end < 0)
            return std::nullopt;
        // Takes the name without its brackets: in "<alt>" the closing one is at 4, so three
        // characters are read from 1.
        const QString name = rest.mid(1, end - 1).toString().toLower();
        if (name == u"control" || name == u"ctrl" || name == u"ctl" || name == u"primary")
            combination.modifiers |= Combination::Control;
        else if (name == u"shift" || name == u"shft")
            combination.modifiers |= Combination::Shift;
        else if (name == u"alt" || name == u"mod1")
            combination.modifiers |= Combination::Alt;
        else if (name == u"super" || name == u"mod4")
            combination.modifiers |= Combination::Super;
        else if (name == u"meta")
            combination.modifiers |= Combination::Meta;
        else if (name == u"hyper")
            combination.modifiers |= Combination::Hyper;
        else if (name == u"release")
            combination.modifiers |= Combination::Release;
        else
            combination.unknownModifiers.append(name);
        rest = rest.mid(end + 1);
    }
    combination.key = rest.trimmed().toString().toLower();
    if (combination.key.isEmpty())
        return std::nullopt;
    // Sorted so that the order in which unknown modifiers were written doesn't matter.
    combination.unknownModifiers.sort();
    return combination;
}

// The test of wanted is needed because two empty optionals compare equal: without it, a disabled
// shortcut would match a wanted one that can't be parsed.
bool sameCombination(const QString& accelerator, const std::optional<Combination>& wanted)
{
    return wanted && parseCombination(accelerator) == wanted;
}

// GSettings takes only paths of this form, and stops the program on others.
bool isValidPath(const QString& path)
{
    // "/a/" passes, "/a" and "/a//b/" do not. The list is a plain setting that can hold any text.
    return path.startsWith(u'/') && path.endsWith(u'/') && !path.contains(QStringLiteral("//"));
}

} // namespace

MediaKeysShortcut::MediaKeysShortcut() : MediaKeysShortcut(nullptr, nullptr) {}

// Null stands for the default source or backend. References are taken on both, so the caller may
// release its own. Where no default source exists m_schemas stays unset, and ensure() reports
// NoSchema.
MediaKeysShortcut::MediaKeysShortcut(GSettingsSchemaSource* schemas, GSettingsBackend* backend)
{
    if (!schemas)
        schemas = g_settings_schema_source_get_default();
    if (schemas)
        m_schemas = g_settings_schema_source_ref(schemas);
    if (backend)
        m_backend = static_cast<GSettingsBackend*>(g_object_ref(backend));
}

MediaKeysShortcut::~MediaKeysShortcut()
{
    if (m_backend)
        g_object_unref(m_backend);
    if (m_schemas)
        g_settings_schema_source_unref(m_schemas);
}

// The closing slash is required: GSettings accepts only paths that end in one.
QString MediaKeysShortcut::path(const QString& id)
{
    return listPath + id + u'/';
}

QString MediaKeysShortcut::commandLine(const QString& program, const QStringList& arguments)
{
    QStringList words;
    for (const QString& word : QStringList{program} + arguments) {
        // The test for an empty word is separate because all_of is true for no characters; an
        // empty argument must be quoted or it would vanish from the line. A word such as "my file"
        // is quoted for its space.
        const bool plain = !word.isEmpty() && std::all_of(word.begin(), word.end(), [](QChar c) {
            return c.isLetterOrNumber() || QStringView(u"/._+-=,:@").contains(c);
        });
        if (plain) {
            words.append(word);
            continue;
        }
        const std::unique_ptr<gchar, GFree> quoted(g_shell_quote(word.toUtf8().constData()));
        words.append(QString::fromUtf8(quoted.get()));
    }
    return words.join(u' ');
}

MediaKeysShortcut::Result MediaKeysShortcut::ensure(const Wanted& wanted)
{
    if (!m_schemas)
        return {Outcome::NoSchema, {}};
    // TRUE also searches the parents of the source.
    const Schema listSchema(g_settings_schema_source_lookup(m_schemas, listSchemaId, TRUE));
    const Schema entrySchema(g_settings_schema_source_lookup(m_schemas, entrySchemaId, TRUE));
    if (!listSchema || !entrySchema || !g_settings_schema_has_key(listSchema.get(), listKey))
        return {Outcome::NoSchema, {}};

    const Settings list(g_settings_new_full(listSchema.get(), m_backend, nullptr));
    QStringList paths = toList(Strings(g_settings_get_strv(list.get(), listKey)).get());
    const QString ownPath = path(wanted.id);
    const Settings own(g_settings_new_full(entrySchema.get(), m_backend, ownPath.toUtf8().constData()));
    const bool listed = paths.contains(ownPath);
    // A binding left over at our path doesn't count while the list lacks the path, so the search
    // for a clash is made again before the entry is listed.
    const bool bound = listed && !stringOf(own.get(), "binding").isEmpty();

    // The combination is looked for only while it is not ours yet: once it is, a user's binding
    // for the same keys is one they made knowing of ours.
    if (!bound) {
        // If the wanted binding can't be parsed, nothing matches it and the search finds no clash.
        const std::optional<Combination> combination = parseCombination(wanted.binding);
        for (const QString& other : paths) {
            if (other == ownPath || !isValidPath(other))
                continue;
            const Settings entry(
                g_settings_new_full(entrySchema.get(), m_backend, other.toUtf8().constData()));
            if (sameCombination(stringOf(entry.get(), "binding"), combination)) {
                const QString name = stringOf(entry.get(), "name");
                // The entry's path stands in for a missing name, so that the caller can still say
                // who has the keys.
                return {Outcome::Taken, name.isEmpty() ? other : name};
            }
        }
        for (const char* schemaId : builtInSchemaIds) {
            const Schema schema(g_settings_schema_source_lookup(m_schemas, schemaId, TRUE));
            if (!schema)
                continue;
            const Settings settings(g_settings_new_full(schema.get(), m_backend, nullptr));
            const Strings keys(g_settings_schema_list_keys(schema.get()));
            for (gchar** key = keys.get(); key && *key; ++key) {
                // This key is a string array too, but holds paths instead of key combinations.
                if (g_strcmp0(*key, listKey) == 0)
                    continue;
                GSettingsSchemaKey* schemaKey = g_settings_schema_get_key(schema.get(), *key);
                const bool isList = g_variant_type_equal(g_settings_schema_key_get_value_type(schemaKey),
                                                         G_VARIANT_TYPE_STRING_ARRAY);
                // Copied before the key is released, since the text belongs to it.
                const QString summary = QString::fromUtf8(g_settings_schema_key_get_summary(schemaKey));
                g_settings_schema_key_unref(schemaKey);
                if (!isList)
                    continue;
                for (const QString& accelerator :
                     toList(Strings(g_settings_get_strv(settings.get(), *key)).get())) {
                    if (sameCombination(accelerator, combination))
                        return {Outcome::Taken, summary.isEmpty() ? QString::fromUtf8(*key) : summary};
                }
            }
        }
    }

    // The entry first, so that the settings daemon never finds it listed half written.
    bool written = false;
    bool saved = true;
    // Equal values are not written again, which is how Unchanged is told from Updated. The setter
    // stands to the left of && so that it still runs after an earlier write has failed.
    const auto set = [&](const char* key, const QString& value) {
        if (stringOf(own.get(), key) == value)
            return;
        written = true;
        saved = g_settings_set_string(own.get(), key, value.toUtf8().constData()) && saved;
    };
    set("name", wanted.name);
    set("command", wanted.command);
    // Keys already set in a listed entry are left alone, even if they differ from the wanted ones,
    // so a user's own choice survives.
    if (!bound)
        set("binding", wanted.binding);
    if (!listed) {
        paths.append(ownPath);
        // Owns the bytes that strv points to, so it must live until the list is written. The array
        // itself has to end with a null.
        std::vector<QByteArray> encoded;
        for (const QString& p : paths)
            encoded.push_back(p.toUtf8());
        std::vector<const gchar*> strv;
        for (const QByteArray& p : encoded)
            strv.push_back(p.constData());
        strv.push_back(nullptr);
        saved = g_settings_set_strv(list.get(), listKey, strv.data()) && saved;
    }
    // The setters may return before the value is stored; this waits for the pending writes, so
    // they are not lost if the program ends soon after.
    g_settings_sync();
    if (!saved)
        return {Outcome::NotSaved, {}};
    // A newly listed entry counts as Added, even though its values were written too.
    if (!listed)
        return {Outcome::Added, {}};
    return {written ? Outcome::Updated : Outcome::Unchanged, {}};
}

} // namespace lumbra
