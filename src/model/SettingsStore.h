#pragma once

#include <memory>
#include <optional>

#include <QByteArray>
#include <QString>

namespace lumbra {

/// The per-user key-value store: one JSON object in one file, read once when the store is
/// made and written whole, atomically, after every assignment. Values keep their kind:
/// booleans as JSON booleans, texts as JSON strings, bytes as {"base64": "..."}.
///
/// Nothing unreadable is ever lost: a file that is not a JSON object is renamed aside before
/// the first assignment replaces it, and keepAside() copies one entry out before a caller
/// replaces it.
class SettingsStore final {
public:
    /// A store kept in \a filePath; the file and its folder are made on the first assignment.
    explicit SettingsStore(QString filePath);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    /// $XDG_CONFIG_HOME/Lumbra/settings.json, with ~/.config when the variable is unset or empty.
    static QString defaultFilePath();

    QString filePath() const;

    /// True when the file existed but could not be read as a JSON object.
    bool wasUnreadable() const;

    bool contains(const QString& key) const;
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

    /// Writes the current value of \a key to a file of its own beside the store
    /// ("<key>.unreadable-<time>.json", never reusing a name) and returns its path, or an
    /// empty text when nothing could be written.
    QString keepAside(const QString& key) const;

private:
    struct Values;
    bool write();

    QString m_filePath;
    std::unique_ptr<Values> m_values;
    bool m_unreadable = false;
    bool m_movedAside = false;
};

} // namespace lumbra
