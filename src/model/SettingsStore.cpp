/*
 * Keeps the settings as one JSON object in memory, answers reads from it and saves changes by
 * replacing the file. A setter or removal changes m_values, notes the key in m_changed and calls
 * write(). writeFile() then takes the lock, reads the file afresh, lets joinChanges() put the
 * noted keys into what it read, and replaces the file with the result, so other programs' keys
 * survive. For keys with a merge function, m_mergeBases holds the value from which this store's
 * changes are counted. A failed write leaves the noted keys for the next one.
 */
#include "model/SettingsStore.h"

#include "model/FileLock.h"
#include "model/FileReplacement.h"
#include "model/LogCategories.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

namespace lumbra {

namespace {

using Json = nlohmann::json;

// A free name "<base><stamp>[-n]<suffix>" so that an earlier copy is never overwritten.
QString freeAsideName(const QString& base, const QString& suffix)
{
    // The stamp counts whole seconds, so two copies made within one second clash; the second then
    // gets "-2" after its stamp.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString candidate = base + stamp + suffix;
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = base + stamp + QLatin1Char('-') + QString::number(n) + suffix;
    return candidate;
}

// The deepest nesting of arrays and objects in \a text read as JSON, counted only up to just past
// \a limit. A scan rather than the parser's own count: it needs no memory, however deep the text.
int nestingDepth(const QByteArray& text, int limit)
{
    // Brackets inside strings do not nest: ["[["] has depth 1.
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            // One past the limit is enough for the caller's test: with a limit of 2, "[[[[" stops
            // at the third bracket and gives 3.
            if (deepest > limit)
                return deepest;
        } else if (c == ']' || c == '}') {
            // Stray closing brackets can take this below zero. The parser gives up at the first of
            // them, so the nesting after it does not matter.
            --depth;
        }
    }
    return deepest;
}

// Takes a pointer so that the result of Values::find() can be passed straight in; a missing key
// and a value of another shape both give nothing.
std::optional<QByteArray> bytesOf(const Json* value)
{
    if (!value || !value->is_object())
        return std::nullopt;
    const auto it = value->find("base64");
    if (it == value->end() || !it->is_string())
        return std::nullopt;
    // Without the abort option, characters outside the alphabet would be skipped and a damaged
    // value would decode to other bytes.
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(it->get<std::string>()),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded;
}

// The bytes "abc" become {"base64":"YWJj"}. The inner braces are a name and its value, the outer
// ones the object; a single pair of braces would make an array of two strings.
Json bytesValue(const QByteArray& bytes)
{
    return Json{{"base64", bytes.toBase64().toStdString()}};
}

// Writes \a value of \a key to "<key>.unreadable-<time>.json" beside \a filePath; its path, or
// nothing when it could not be written.
QString writeAside(const QString& filePath, const QString& key, const Json& value)
{
    // Stored bytes are kept as the document they hold, so the copy can be read and mended by hand.
    const std::optional<QByteArray> bytes = bytesOf(&value);
    // dump() throws on text that is not valid UTF-8 unless told to replace the bad bytes.
    const QByteArray contents =
        bytes ? *bytes
              : QByteArray::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
    const QString dir = QFileInfo(filePath).absolutePath();
    if (!QDir().mkpath(dir))
        return {};
    const QString path =
        freeAsideName(dir + QLatin1Char('/') + key + QStringLiteral(".unreadable-"), QStringLiteral(".json"));
    if (!FileReplacement::write(path, contents))
        return {};
    qCWarning(lcSettings, "the unreadable value of \"%s\" was kept as %s.", qPrintable(key),
              qPrintable(path));
    return path;
}

} // namespace

/// The settings file as found: gone, a JSON object, or something else (with why).
struct SettingsStore::Document {
    enum class State { Missing, Object, Unreadable };
    State state = State::Missing;
    Json object = Json::object();
    QString unreadableReason;

    static Document read(const QString& path)
    {
        Document found;
        QFile file(path);
        if (!file.exists())
            return found;
        // Set ahead of the checks, so each early return below leaves the document unreadable with
        // its reason.
        found.state = State::Unreadable;
        if (!file.open(QIODevice::ReadOnly)) {
            found.unreadableReason = file.errorString();
            return found;
        }
        const QByteArray bytes = file.readAll();
        // Checked before a value is built, because copying or dumping one goes a call deeper for
        // each level and could use up the stack.
        if (nestingDepth(bytes, maximumDepth) > maximumDepth) {
            found.unreadableReason =
                QCoreApplication::translate("SettingsStore", "its values are nested more than %1 levels deep")
                    .arg(maximumDepth);
            return found;
        }
        // With exceptions off, bad text gives a discarded value, which is not an object either, so
        // one test catches both cases.
        Json parsed = Json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
        if (!parsed.is_object()) {
            found.unreadableReason =
                parsed.is_discarded()
                    ? QCoreApplication::translate("SettingsStore", "it is not valid JSON")
                    : QCoreApplication::translate("SettingsStore", "it is not a JSON object");
            return found;
        }
        found.state = State::Object;
        found.object = std::move(parsed);
        return found;
    }
};

struct SettingsStore::Values {
    Json object = Json::object();

    // The pointer leads into object, so it must not be used after that key is removed or the
    // object replaced.
    const Json* find(const QString& key) const
    {
        const auto it = object.find(key.toStdString());
        return it == object.end() ? nullptr : &*it;
    }
};

// An unreadable file leaves the values empty and is not touched here; writeFile() moves it aside.
// A missing file is no problem and gives empty values too. The merge bases stay empty until
// setMerge().
SettingsStore::SettingsStore(QString filePath)
    : m_filePath(std::move(filePath)), m_values(std::make_unique<Values>()),
      m_mergeBases(std::make_unique<Values>())
{
    Document found = Document::read(m_filePath);
    if (found.state == Document::State::Unreadable)
        markUnreadable(std::move(found.unreadableReason));
    else
        m_values->object = std::move(found.object);
}

// Defined here because the unique_ptr members need Values to be a complete type when they are
// destroyed.
SettingsStore::~SettingsStore() = default;

QString SettingsStore::defaultFilePath()
{
    // An unset variable and an empty one both read as empty, so both fall back to the folder under
    // the home directory.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Lumbra/settings.json");
}

QString SettingsStore::defaultStatePath()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/Lumbra/state.json");
}

QString SettingsStore::filePath() const
{
    return m_filePath;
}

// Tells of the file as the constructor found it; writeFile() does not reset this after moving the
// file aside.
bool SettingsStore::wasUnreadable() const
{
    return m_unreadable;
}

void SettingsStore::markUnreadable(QString reason)
{
    m_unreadable = true;
    m_unreadableReason = std::move(reason);
    qCWarning(lcSettings,
              "cannot read the settings file %s (%s); using default settings. It is kept under a "
              "new name before any setting is saved.",
              qPrintable(m_filePath), qPrintable(m_unreadableReason));
}

bool SettingsStore::contains(const QString& key) const
{
    return m_values->find(key) != nullptr;
}

// Nothing for a missing key and for a value that is not stored bytes alike; contains() tells the
// two apart.
std::optional<QByteArray> SettingsStore::data(const QString& key) const
{
    return bytesOf(m_values->find(key));
}

std::optional<QString> SettingsStore::text(const QString& key) const
{
    const Json* value = m_values->find(key);
    if (!value || !value->is_string())
        return std::nullopt;
    return QString::fromStdString(value->get<std::string>());
}

// No conversion is made: the number 1 or the string "true" gives nothing.
std::optional<bool> SettingsStore::boolean(const QString& key) const
{
    const Json* value = m_values->find(key);
    if (!value || !value->is_boolean())
        return std::nullopt;
    return value->get<bool>();
}

// The value changes in memory first. When this returns false the new value still stands, and its
// key stays in m_changed to go out with the next write.
bool SettingsStore::setData(const QString& key, const QByteArray& bytes)
{
    m_values->object[key.toStdString()] = bytesValue(bytes);
    m_changed.insert(key.toStdString());
    return write();
}

bool SettingsStore::setText(const QString& key, const QString& text)
{
    m_values->object[key.toStdString()] = text.toStdString();
    m_changed.insert(key.toStdString());
    return write();
}

bool SettingsStore::setBool(const QString& key, bool value)
{
    m_values->object[key.toStdString()] = value;
    m_changed.insert(key.toStdString());
    return write();
}

QStringList SettingsStore::keys() const
{
    QStringList keys;
    for (const auto& [key, value] : m_values->object.items())
        keys.append(QString::fromStdString(key));
    return keys;
}

bool SettingsStore::remove(const QString& key)
{
    return remove(QStringList{key});
}

// One write covers the whole list. Keys that are not there do not count, so removing nothing
// succeeds without touching the file.
bool SettingsStore::remove(const QStringList& keys)
{
    std::size_t removed = 0;
    for (const QString& key : keys) {
        if (m_values->object.erase(key.toStdString()) > 0) {
            // The key must be noted although it is gone from memory: joinChanges() starts from the
            // file's own values and would otherwise leave the old one there.
            m_changed.insert(key.toStdString());
            ++removed;
        }
    }
    return removed == 0 || write();
}

// Call this before changing the key. The present value becomes the base, so an unsaved change made
// earlier would be part of it and the merge function could not see it as a change.
void SettingsStore::setMerge(const QString& key, Merge merge)
{
    const std::string name = key.toStdString();
    m_merges[name] = std::move(merge);
    if (const Json* value = m_values->find(key))
        m_mergeBases->object[name] = *value;
    else
        m_mergeBases->object.erase(name);
}

// Copies the value held in memory and leaves it in place. An empty result means there is no such
// key or the copy could not be written.
QString SettingsStore::keepAside(const QString& key) const
{
    const Json* value = m_values->find(key);
    return value ? writeAside(m_filePath, key, *value) : QString();
}

bool SettingsStore::write()
{
    const Result<Done> written = writeFile();
    if (!written)
        qCWarning(lcSettings, "cannot save the settings to %s (%s).", qPrintable(m_filePath),
                  qPrintable(written.reason()));
    setWriteError(written ? std::nullopt : std::optional<QString>(written.reason()));
    return bool(written);
}

Result<Done> SettingsStore::writeFile()
{
    const QFileInfo info(m_filePath);
    if (!QDir().mkpath(info.absolutePath()))
        return Result<Done>::failed(
            QCoreApplication::translate("SettingsStore", "the folder %1 cannot be made")
                .arg(info.absolutePath()));
    // Held from the read to the commit, so that no other program's write falls between them. Without
    // it (a folder that holds no new file, a holder that does not let go) the write still joins what
    // it reads; a folder that cannot be written fails below with the system's reason.
    const std::unique_ptr<FileLock> lock = FileLock::acquire(m_filePath + QStringLiteral(".lock"), lockWait);
    if (!lock)
        qCWarning(lcSettings, "cannot lock the settings file %s; writing it without the lock.",
                  qPrintable(m_filePath));
    Document found = Document::read(m_filePath);
    // An unreadable file may be all the user had; rename it aside rather than overwrite it.
    if (found.state == Document::State::Unreadable && info.exists()) {
        const QString aside = freeAsideName(m_filePath + QStringLiteral(".unreadable-"), QString());
        QFile unreadable(m_filePath);
        // A failed rename ends the write here, since going on would replace the only copy of that
        // file.
        if (!unreadable.rename(aside))
            return Result<Done>::failed(unreadable.errorString());
        qCWarning(lcSettings, "the unreadable settings file was kept as %s.", qPrintable(aside));
    }
    if (Result<Done> joined = joinChanges(found); !joined)
        return joined;

    const std::string text = found.object.dump(2, ' ', false, Json::error_handler_t::replace) + '\n';
    if (Result<Done> written = FileReplacement::write(m_filePath, QByteArray::fromStdString(text)); !written)
        return written;

    // Saved: the next write carries only what changes from here on.
    for (const auto& [key, merge] : m_merges) {
        // The base is this store's own value, not the joined one. Say the base is {A}, this store
        // has {A,B} and the file {A,C}: {A,B,C} is saved and the base becomes {A,B}. If D is added
        // next, only D counts as a change and C stays; with {A,B,C} as the base, C would look
        // removed here.
        if (const auto it = m_values->object.find(key); it != m_values->object.end())
            m_mergeBases->object[key] = *it;
        else
            m_mergeBases->object.erase(key);
    }
    // Reached only once the file is replaced; the failing returns above keep the keys noted.
    m_changed.clear();
    return Result<Done>::done({});
}

Result<Done> SettingsStore::joinChanges(Document& found) const
{
    // Nothing of another program's to keep: every value this store knows is written, as before.
    if (found.state != Document::State::Object) {
        found.object = m_values->object;
        return Result<Done>::done({});
    }
    // Only keys changed since the last successful write are touched; the rest of the file's values
    // stay as they were read.
    for (const std::string& key : m_changed) {
        const auto mine = m_values->object.find(key);
        if (mine == m_values->object.end()) {
            // A removal here wins even over a value that another program has changed meanwhile.
            found.object.erase(key);
            continue;
        }
        const auto merge = m_merges.find(key);
        const auto theirs = found.object.find(key);
        const auto base = m_mergeBases->object.find(key);
        // The file's value counts as changed when it differs from the base or when there is no
        // base to compare with. A key gone from the file does not count, so this store's value is
        // put back.
        const bool changedThere =
            theirs != found.object.end() && (base == m_mergeBases->object.end() || *theirs != *base);
        if (merge != m_merges.end() && changedThere) {
            const std::optional<QByteArray> mineBytes = bytesOf(&*mine);
            const std::optional<QByteArray> theirBytes = bytesOf(&*theirs);
            const std::optional<QByteArray> baseBytes =
                base == m_mergeBases->object.end() ? std::nullopt : bytesOf(&*base);
            if (mineBytes && theirBytes) {
                // The function may decline by giving nothing, and the file's value is then kept
                // aside like one that holds no bytes.
                if (std::optional<QByteArray> joined = merge->second(baseBytes, *mineBytes, *theirBytes)) {
                    found.object[key] = bytesValue(*joined);
                    continue;
                }
            }
            // Another program's value that cannot be joined is kept before this one replaces it.
            const QString name = QString::fromStdString(key);
            // Failing here gives up the whole write. The joining so far was done in memory only,
            // so the settings file is still as it was.
            if (writeAside(m_filePath, name, *theirs).isEmpty())
                return Result<Done>::failed(
                    QCoreApplication::translate("SettingsStore",
                                                "the value of %1 saved by another program cannot be "
                                                "kept aside")
                        .arg(name));
        }
        // This store's value goes in as it is when the key has no merge function, when the file's
        // value is still the base or gone, or once the other value has been copied aside.
        found.object[key] = *mine;
    }
    return Result<Done>::done({});
}

void SettingsStore::setWriteError(std::optional<QString> error)
{
    // Only going from no error to an error, or back, is announced; one reason replacing another is
    // stored silently. The member is set before the call, so the callback already sees the new
    // state.
    const bool changed = error.has_value() != m_writeError.has_value();
    m_writeError = std::move(error);
    if (changed && onWriteStatusChanged)
        onWriteStatusChanged();
}

} // namespace lumbra
