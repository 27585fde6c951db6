/*
 * Checks how the reset shortcut is registered among GNOME's custom keybindings while the desktop's
 * real settings stay untouched. InstalledSchemas compiles copies of installed schema files, and
 * the fixture pairs them with a fresh memory backend that the tested class and the helpers share.
 * A test seeds it with setEntry() and setList(), calls ensure(), and reads the result with list()
 * and value(). The test for GNOME goes through PlatformFactory and GLib's default backend instead.
 * The macro has to be defined before the backend header, which does not compile without it.
 */
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include "platform/gsettings/MediaKeysShortcut.h"

#include "manager/EmergencyHotKey.h"
#include "platform/PlatformFactory.h"

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lumbra {
namespace {

using Outcome = MediaKeysShortcut::Outcome;

// This schema has a fixed path, and its key custom-keybindings lists the paths of the custom
// shortcuts.
const char* const listSchema = "org.gnome.settings-daemon.plugins.media-keys";
// A relocatable schema: it has no path of its own, so whoever opens it must name the path of one
// entry.
const char* const entrySchema = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
const char* const windowManagerSchema = "org.gnome.desktop.wm.keybindings";
// GSettings paths begin and end with a slash, so an entry's path is this root, a name and a
// closing slash.
const QString listRoot = QStringLiteral("/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/");

// Installed schemas compiled into a folder of the tests' own, so that nothing else installed
// there changes what the tests find.
class InstalledSchemas {
public:
    // The first failure is kept as text in problem() and leaves source() null; the caller decides
    // whether to skip or to fail.
    explicit InstalledSchemas(const std::vector<const char*>& schemaIds)
    {
        for (const char* id : schemaIds) {
            const QString file = QString::fromLatin1(id) + QStringLiteral(".gschema.xml");
            const QString installed = QStringLiteral(LUMBRA_GSETTINGS_SCHEMAS_DIR "/") + file;
            if (!QFile::copy(installed, m_dir.filePath(file))) {
                m_problem = QStringLiteral("%1 is not installed (gnome-settings-daemon-common, "
                                           "gsettings-desktop-schemas)")
                                .arg(installed);
                return;
            }
        }
        QProcess compile;
        // With --strict an error in a schema file fails the whole run, where otherwise the file
        // would be left out and the cause would show up only at a later lookup.
        compile.start(QStringLiteral(LUMBRA_GLIB_COMPILE_SCHEMAS),
                      {QStringLiteral("--strict"), m_dir.path()});
        // waitForFinished() returns false both when the compiler could not be started and when it
        // takes longer than 30 seconds.
        if (!compile.waitForFinished(30000) || compile.exitStatus() != QProcess::NormalExit ||
            compile.exitCode() != 0) {
            m_problem = QStringLiteral("glib-compile-schemas failed: ") +
                        QString::fromLocal8Bit(compile.readAllStandardError());
            return;
        }
        GError* error = nullptr;
        // The null parent keeps lookups inside this folder; with the default source as parent, a
        // recursive lookup would go on to the system's schemas.
        m_source = g_settings_schema_source_new_from_directory(QFile::encodeName(m_dir.path()).constData(),
                                                               nullptr, FALSE, &error);
        if (!m_source) {
            m_problem = QString::fromUtf8(error->message);
            g_error_free(error);
        }
    }
    ~InstalledSchemas()
    {
        // After an early return from the constructor there is no source, and GLib's unref must not
        // be given null.
        if (m_source)
            g_settings_schema_source_unref(m_source);
    }

    GSettingsSchemaSource* source() const { return m_source; }
    const QString& problem() const { return m_problem; }

private:
    QTemporaryDir m_dir;
    GSettingsSchemaSource* m_source = nullptr;
    QString m_problem;
};

// Lets a unique_ptr own a GObject: it gives up one reference, and the object lives on while others
// hold it.
struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

// Each test gets a store of its own in memory, seeded as the user's desktop would have it.
class MediaKeysShortcutTest : public ::testing::Test {
public:
    // Compiling takes a separate process, so it is done once per suite and not per test. The entry
    // schema is not named although settings() looks it up too, because it is defined in the same
    // file as the list schema. HeldCombinationTest inherits this and the teardown, so that suite
    // builds a set of its own through the same pointer.
    static void SetUpTestSuite() { s_schemas = new InstalledSchemas({listSchema, windowManagerSchema}); }
    static void TearDownTestSuite() { delete std::exchange(s_schemas, nullptr); }

    void SetUp() override
    {
        // A skip in SetUp() keeps the test body from running, so the bodies and helpers can count
        // on a schema source and a backend.
        if (!s_schemas->problem().isEmpty())
            GTEST_SKIP() << s_schemas->problem().toStdString();
        m_backend.reset(g_memory_settings_backend_new());
    }

    // Opens a schema on this test's store. The entry schema needs a path; the other two have a
    // fixed one, for which GLib expects null. The object belongs to m_made until the test ends, so
    // callers must not release it.
    GSettings* settings(const char* schemaId, const QString& path = QString())
    {
        GSettingsSchema* schema = g_settings_schema_source_lookup(s_schemas->source(), schemaId, FALSE);
        EXPECT_TRUE(schema) << schemaId;
        GSettings* made = g_settings_new_full(schema, static_cast<GSettingsBackend*>(m_backend.get()),
                                              path.isEmpty() ? nullptr : path.toUtf8().constData());
        // The GSettings object holds its own reference to the schema, so the one from the lookup
        // can go.
        g_settings_schema_unref(schema);
        m_made.emplace_back(made);
        return made;
    }

    QStringList list()
    {
        gchar** paths = g_settings_get_strv(settings(listSchema), "custom-keybindings");
        QStringList result;
        // The array from GLib ends with a null pointer and belongs to the caller, strings
        // included, hence g_strfreev() afterwards.
        for (gchar** p = paths; *p; ++p)
            result.append(QString::fromUtf8(*p));
        g_strfreev(paths);
        return result;
    }

    void setList(const QStringList& paths)
    {
        // GLib takes a null-terminated array of C strings. These byte arrays own the text that
        // strv points into, so they must live until the call is over.
        std::vector<QByteArray> encoded;
        for (const QString& path : paths)
            encoded.push_back(path.toUtf8());
        std::vector<const gchar*> strv;
        for (const QByteArray& path : encoded)
            strv.push_back(path.constData());
        strv.push_back(nullptr);
        ASSERT_TRUE(g_settings_set_strv(settings(listSchema), "custom-keybindings", strv.data()));
    }

    // An entry that was never written can be read too: GSettings then gives the schema's default
    // for the key.
    QString value(const QString& path, const char* key)
    {
        gchar* text = g_settings_get_string(settings(entrySchema, path), key);
        const QString result = QString::fromUtf8(text);
        g_free(text);
        return result;
    }

    // Writes the entry's three values but does not list it; a test that wants it registered passes
    // its path to setList() as well.
    void setEntry(const QString& path, const QString& name, const QString& command, const QString& binding)
    {
        GSettings* entry = settings(entrySchema, path);
        ASSERT_TRUE(g_settings_set_string(entry, "name", name.toUtf8().constData()));
        ASSERT_TRUE(g_settings_set_string(entry, "command", command.toUtf8().constData()));
        ASSERT_TRUE(g_settings_set_string(entry, "binding", binding.toUtf8().constData()));
    }

    // Each call makes a new MediaKeysShortcut, so a second call knows of the first only through
    // the store, just as a later start of the program would.
    MediaKeysShortcut::Result
    ensure(const QString& command = QStringLiteral("/usr/bin/lumbra --reset-previews"))
    {
        MediaKeysShortcut shortcut(s_schemas->source(), static_cast<GSettingsBackend*>(m_backend.get()));
        return shortcut.ensure({QStringLiteral("lumbra-reset-previews"),
                                QStringLiteral("Reset Lumbra previews"), command,
                                QStringLiteral("<Control><Alt><Super>Escape")});
    }

    static inline InstalledSchemas* s_schemas = nullptr;
    // Ends in the identifier that ensure() passes on, since the tested class derives the entry's
    // path from it.
    const QString m_own = listRoot + QStringLiteral("lumbra-reset-previews/");
    const QString m_users = listRoot + QStringLiteral("custom0/");
    std::unique_ptr<GSettingsBackend, Unref> m_backend;
    std::vector<std::unique_ptr<GSettings, Unref>> m_made;
};

TEST_F(MediaKeysShortcutTest, AnAbsentShortcutIsAddedAfterTheUsersOwnAndOnlyOnce)
{
    setEntry(m_users, QStringLiteral("Terminal"), QStringLiteral("kgx"), QStringLiteral("<Super>t"));
    setList({m_users});

    EXPECT_EQ(ensure().outcome, Outcome::Added);
    EXPECT_EQ(list(), (QStringList{m_users, m_own}));
    EXPECT_EQ(value(m_own, "name"), QStringLiteral("Reset Lumbra previews"));
    EXPECT_EQ(value(m_own, "command"), QStringLiteral("/usr/bin/lumbra --reset-previews"));
    EXPECT_EQ(value(m_own, "binding"), QStringLiteral("<Control><Alt><Super>Escape"));
    EXPECT_EQ(value(m_users, "command"), QStringLiteral("kgx"));

    // The store now holds what is asked for, so the repeated call reports no change and the path
    // is not listed twice.
    EXPECT_EQ(ensure().outcome, Outcome::Unchanged);
    EXPECT_EQ(list(), (QStringList{m_users, m_own}));
}

// The program moved: the command follows it, the list keeps one entry, and a binding the user
// gave the shortcut since stays.
TEST_F(MediaKeysShortcutTest, OursIsUpdatedInPlaceAndNotDuplicated)
{
    setEntry(m_own, QStringLiteral("Reset Lumbra previews"),
             QStringLiteral("/opt/old/lumbra --reset-previews"), QStringLiteral("<Super>F12"));
    // Ours stands first on purpose: removing it and adding it again at the end would change the
    // order and fail the test.
    setList({m_own, m_users});

    EXPECT_EQ(ensure(QStringLiteral("'/home/me/my apps/lumbra' --reset-previews")).outcome, Outcome::Updated);
    EXPECT_EQ(list(), (QStringList{m_own, m_users}));
    EXPECT_EQ(value(m_own, "command"), QStringLiteral("'/home/me/my apps/lumbra' --reset-previews"));
    EXPECT_EQ(value(m_own, "binding"), QStringLiteral("<Super>F12"));
}

// One case of the parameterised test below. The seed is given the running fixture because the
// store exists only once SetUp() has run, and it can use the helpers because the fixture keeps
// them public.
struct Holder {
    const char* name;
    // Seeds the store so that something holds the combination; returns that something's name.
    std::function<QString(MediaKeysShortcutTest&)> seed;
};

class HeldCombinationTest : public MediaKeysShortcutTest, public ::testing::WithParamInterface<Holder> {};

// Without this GoogleTest would describe a Holder by its raw bytes.
void PrintTo(const Holder& holder, std::ostream* out)
{
    *out << holder.name;
}

// Whoever holds the combination keeps it: nothing is written, and the user learns who has it.
TEST_P(HeldCombinationTest, IsLeftAloneAndNothingIsAdded)
{
    const QString holder = GetParam().seed(*this);
    // Read after seeding, so it already contains the user's entry in the case that makes one.
    const QStringList before = list();

    EXPECT_EQ(ensure(), (MediaKeysShortcut::Result{Outcome::Taken, holder}));
    EXPECT_EQ(list(), before);
    EXPECT_EQ(value(m_own, "command"), QString());
    EXPECT_EQ(value(m_own, "binding"), QString());
}

// The last argument turns each case's name into the end of the test's name, where GoogleTest
// accepts letters and digits but no spaces or hyphens.
INSTANTIATE_TEST_SUITE_P(
    Holders, HeldCombinationTest,
    ::testing::Values(
        // Spelt otherwise, as GTK would take it all the same.
        Holder{"UsersCustomShortcut",
               [](MediaKeysShortcutTest& t) {
                   // Primary stands for Control, the modifiers come in another order and the key
                   // is in lower case, yet this is the combination that ensure() asks for.
                   t.setEntry(t.m_users, QStringLiteral("Lock up"), QStringLiteral("my-lock"),
                              QStringLiteral("<Primary><Super><Alt>escape"));
                   t.setList({t.m_users});
                   return QStringLiteral("Lock up");
               }},
        Holder{"WindowManagerKey",
               [](MediaKeysShortcutTest& t) {
                   // The first accelerator lacks Super and is no match, so the holder is found
                   // only if the search goes on to the second.
                   const gchar* const keys[] = {"<Control><Alt>Escape", "<Super><Ctrl><Alt>Escape", nullptr};
                   EXPECT_TRUE(g_settings_set_strv(t.settings(windowManagerSchema), "cycle-panels", keys));
                   // Nothing in the store names the key; this is the summary that the installed
                   // schema gives cycle-panels.
                   return QStringLiteral("Switch system controls directly");
               }},
        Holder{"MediaKey",
               [](MediaKeysShortcutTest& t) {
                   // The daemon's own media keys are in the same schema as the list of custom
                   // shortcuts, so that schema is searched for holders too.
                   const gchar* const keys[] = {"<Control><Alt><Super>Escape", nullptr};
                   EXPECT_TRUE(g_settings_set_strv(t.settings(listSchema), "screensaver", keys));
                   return QStringLiteral("Lock screen");
               }}),
    [](const ::testing::TestParamInfo<Holder>& info) { return std::string(info.param.name); });

// Other modifiers or another key are another combination.
TEST_F(MediaKeysShortcutTest, ACombinationThatOnlyLooksAlikeIsNoHolder)
{
    setEntry(m_users, QStringLiteral("Almost"), QStringLiteral("x"), QStringLiteral("<Control><Alt>Escape"));
    setList({m_users});
    // One has Shift in addition and the other a key name that merely begins with Escape. Comparing
    // only some of the modifiers, or only the start of the text, would wrongly find a holder here.
    const gchar* const keys[] = {"<Shift><Control><Alt><Super>Escape", "<Control><Alt><Super>Escapes",
                                 nullptr};
    ASSERT_TRUE(g_settings_set_strv(settings(windowManagerSchema), "cycle-panels", keys));

    EXPECT_EQ(ensure().outcome, Outcome::Added);
}

// A desktop with the window manager's keys but without the settings daemon's.
TEST_F(MediaKeysShortcutTest, WithoutTheSettingsDaemonsSchemaNothingHappens)
{
    const InstalledSchemas withoutMediaKeys({windowManagerSchema});
    // A problem fails the test and does not skip it, since SetUp() has already shown that this
    // same file is installed and compiles.
    ASSERT_TRUE(withoutMediaKeys.problem().isEmpty()) << withoutMediaKeys.problem().toStdString();
    MediaKeysShortcut shortcut(withoutMediaKeys.source(), static_cast<GSettingsBackend*>(m_backend.get()));
    EXPECT_EQ(shortcut
                  .ensure({QStringLiteral("lumbra-reset-previews"), QStringLiteral("Reset"),
                           QStringLiteral("x"), QStringLiteral("<Control><Alt><Super>Escape")})
                  .outcome,
              Outcome::NoSchema);
}

#ifdef LUMBRA_GNOME_MODULE
// What the program does at start on GNOME, through the desktop's own schemas and a store that
// stays in this process.
TEST(MediaKeysShortcutOnGnome, TheFactoryRegistersTheResetCombinationForThisProgram)
{
    // GLib chooses its default backend once per process, at first use, so the variable has to be
    // set before anything here opens settings without naming a backend.
    qputenv("GSETTINGS_BACKEND", "memory");
    // The default source is null on a system without compiled schemas. TRUE in the lookup lets it
    // go on through the parent sources, which cover the other data folders.
    GSettingsSchemaSource* installed = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        installed ? g_settings_schema_source_lookup(installed, entrySchema, TRUE) : nullptr;
    if (!schema)
        GTEST_SKIP() << entrySchema << " is not installed (gnome-settings-daemon-common)";

    PlatformFactory platform(Backend::Gnome, QString(), QStringLiteral(LUMBRA_GNOME_MODULE));
    platform.registerResetShortcut(EmergencyHotKey::standardCombination,
                                   QStringLiteral("/opt/my apps/lumbra"),
                                   {QStringLiteral("--reset-previews")});

    const QString path = listRoot + QStringLiteral("lumbra-reset-previews/");
    // A null backend means the default one, here the memory store of this process, so the entry
    // shows what the registration wrote.
    GSettings* entry = g_settings_new_full(schema, nullptr, path.toUtf8().constData());
    gchar* binding = g_settings_get_string(entry, "binding");
    gchar* command = g_settings_get_string(entry, "command");
    EXPECT_STREQ(binding, "<Control><Alt><Super>Escape");
    // The program's path has a space and is quoted as one word; the argument needs no quotes and
    // stays as it is.
    EXPECT_STREQ(command, "'/opt/my apps/lumbra' --reset-previews");
    g_free(binding);
    g_free(command);
    g_object_unref(entry);
    g_settings_schema_unref(schema);
    EXPECT_EQ(platform.description().resetShortcut,
              QStringLiteral("Ctrl+Alt+Super+Esc works from any app as a GNOME shortcut."));
}
#endif

TEST(MediaKeysShortcutCommand, QuotesOnlyWhatGLibWouldSplit)
{
    EXPECT_EQ(MediaKeysShortcut::commandLine(QStringLiteral("/usr/bin/lumbra"),
                                             {QStringLiteral("--reset-previews")}),
              QStringLiteral("/usr/bin/lumbra --reset-previews"));
    // A single quote cannot stand inside single quotes, so the quoted part is closed, an escaped
    // quote added and a new part opened: it's becomes it'\''s. The second backslash in the literal
    // is C++ escaping.
    EXPECT_EQ(MediaKeysShortcut::commandLine(QStringLiteral("/home/me/it's here/lumbra"), {}),
              QStringLiteral("'/home/me/it'\\''s here/lumbra'"));
}

} // namespace
} // namespace lumbra
