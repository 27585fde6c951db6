#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

namespace lumbra::test {

/// A display as the settings file keeps it, with only what the tests vary.
struct SavedDisplay {
    QString name;
    int width = 0;
    int height = 0;
};

/// Writes settings files the way the program stores them, so a test can start it with saved displays.
class SavedDisplaysFile final {
public:
    /// The settings document with \a displays under "savedDisplays.v1", each with a fresh id and serials
    /// counting from 1.
    static QByteArray document(const std::vector<SavedDisplay>& displays);
    /// Writes \a contents to \a path, making its folder; false when that fails.
    static bool write(const QString& path, const QByteArray& contents);
    /// The names of the displays the settings file at \a path saves, in order; nothing when it holds
    /// no list that reads.
    static std::optional<std::vector<QString>> names(const QString& path);
};

} // namespace lumbra::test
