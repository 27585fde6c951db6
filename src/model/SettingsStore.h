#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace lumbra {

/// The per-user key-value store: one JSON object in one file, read once when the store is
/// made and written whole, atomically, after every assignment. Values keep their kind:
/// booleans as JSON booleans, texts as JSON strings, bytes as {"base64": "..."}.
///
/// Nothing unreadable is ever lost: a file that is not a JSON object (or nests deeper than
/// maximumDepth) is renamed aside before the first assignment replaces it, and keepAside() copies
/// one entry out before a caller replaces it. A write that fails leaves the previous file whole.
class SettingsStore final {
public:
    /// Deeper documents are refused when read: writing one back would recurse that deep.
    static constexpr int maximumDepth = 64;

    /// A store kept in \a filePath; the file and its folder are made on the first assignment.
    explicit SettingsStore(QString filePath);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    /// $XDG_CONFIG_HOME/Lumbra/settings.json, with ~/.config when the variable is unset or empty.
    static QString defaultFilePath();
    /// $XDG_STATE_HOME/Lumbra/state.json, with ~/.local/state when the variable is unset or empty:
    /// what the program keeps of how it was left (the main window's frame), apart from the
    /// settings, which only the user's choices change.
    static QString defaultStatePath();

    QString filePath() const;

    /// True when the file existed but could not be read as a JSON object.
    bool wasUnreadable() const;
    /// Why the file could not be read, in words; empty when it could.
    const QString& unreadableReason() const { return m_unreadableReason; }

    bool contains(const QString& key) const;
    /// Every key, in no particular order.
    QStringList keys() const;
    /// The bytes stored under \a key; nothing when absent or of another kind.
    std::optional<QByteArray> data(const QString& key) const;
    /// The text stored under \a key; nothing when absent or of another kind.
    std::optional<QString> text(const QString& key) const;
    /// The boolean stored under \a key; nothing when absent or of another kind.
    std::optional<bool> boolean(const QString& key) const;

    // Each assignment replaces the key's value and rewrites the file; false when the file
    // could not be written (the value is kept for this run either way).
    bool setData(const QString& key, const QByteArray& bytes);
    bool setText(const QString& key, const QString& text);
    bool setBool(const QString& key, bool value);
    /// Removes \a key and rewrites the file when it was there; true when there is nothing to write
    /// or the write succeeded.
    bool remove(const QString& key);
    /// Removes every key of \a keys that is there, with one write.
    bool remove(const QStringList& keys);

    /// Why the last write failed, while writes fail; nothing once one has succeeded. Each write
    /// stores every value, so the next successful one also saves what the failed ones could not.
    const std::optional<QString>& writeError() const { return m_writeError; }
    /// Called whenever writeError() changes: a write failed after one that did not, or the other way.
    std::function<void()> onWriteStatusChanged;

    /// Writes the current value of \a key to a file of its own beside the store
    /// ("<key>.unreadable-<time>.json", never reusing a name) and returns its path, or an
    /// empty text when nothing could be written.
    QString keepAside(const QString& key) const;

private:
    struct Values;
    bool write();
    /// Writes every value; the reason when that failed.
    std::optional<QString> writeFile();
    void setWriteError(std::optional<QString> error);
    void markUnreadable(QString reason);

    QString m_filePath;
    std::unique_ptr<Values> m_values;
    bool m_unreadable = false;
    QString m_unreadableReason;
    bool m_movedAside = false;
    std::optional<QString> m_writeError;
};

} // namespace lumbra
