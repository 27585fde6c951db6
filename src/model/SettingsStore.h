#pragma once

#include "model/Result.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace lumbra {

/// The per-user key-value store: one JSON object in one file, read when the store is made and
/// written atomically after every assignment. Values keep their kind: booleans as JSON booleans,
/// texts as JSON strings, bytes as {"base64": "..."}.
///
/// Other programs may share the file (two sessions of one user with one config folder). Each write
/// holds an advisory lock on "<file>.lock", reads the file again and changes in it only the keys
/// this store assigned or removed since its last successful write, so what another wrote to other
/// keys stays. A key given a merge (setMerge) is joined with the value found there instead. What
/// this store reads stays what it read at start and assigned itself.
///
/// Nothing unreadable is ever lost: a file that is not a JSON object (or nests deeper than
/// maximumDepth) is renamed aside before a write replaces it, and keepAside() copies one entry out
/// before a caller replaces it. A write that fails leaves the previous file whole.
class SettingsStore final {
public:
    /// Deeper documents are refused when read: writing one back would recurse that deep.
    static constexpr int maximumDepth = 64;
    /// How long a write waits for another program's lock on the file; it writes without the lock
    /// after that.
    static constexpr std::chrono::milliseconds lockWait{2000};

    /// The value to store under a key, given the value this store last wrote or read there
    /// (\a base, nothing when there was none), the one it holds now (\a mine) and the one the
    /// file holds (\a theirs); nothing when \a theirs cannot be joined, and \a mine replaces it.
    using Merge = std::function<std::optional<QByteArray>(const std::optional<QByteArray>& base,
                                                          const QByteArray& mine, const QByteArray& theirs)>;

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
    /// stores every change since the last successful one, so the next successful one also saves what
    /// the failed ones could not.
    const std::optional<QString>& writeError() const { return m_writeError; }
    /// Called whenever writeError() changes: a write failed after one that did not, or the other way.
    std::function<void()> onWriteStatusChanged;

    /// Joins the bytes of \a key with \a merge when another program changed them in the file since
    /// this store last wrote or read them. A value there that cannot be joined is kept aside as
    /// keepAside() keeps one before it is replaced.
    void setMerge(const QString& key, Merge merge);

    /// Writes the current value of \a key to a file of its own beside the store
    /// ("<key>.unreadable-<time>.json", never reusing a name) and returns its path, or an
    /// empty text when nothing could be written.
    QString keepAside(const QString& key) const;

private:
    struct Values;
    struct Document;
    bool write();
    /// Writes this store's changes into the file as it is now, or says why that failed.
    Result<Done> writeFile();
    /// Makes \a found the object to write: what the file holds with this store's changes, or every
    /// value when the file is gone or could not be read; or says why it cannot be made.
    Result<Done> joinChanges(Document& found) const;
    void setWriteError(std::optional<QString> error);
    void markUnreadable(QString reason);

    QString m_filePath;
    std::unique_ptr<Values> m_values;
    /// Keys assigned or removed since the last successful write.
    std::set<std::string> m_changed;
    std::map<std::string, Merge> m_merges;
    /// For each key with a merge, its value as this store last wrote or read it.
    std::unique_ptr<Values> m_mergeBases;
    bool m_unreadable = false;
    QString m_unreadableReason;
    std::optional<QString> m_writeError;
};

} // namespace lumbra
