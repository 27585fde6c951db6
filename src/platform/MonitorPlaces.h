#pragma once

#include <map>
#include <optional>

#include <QPoint>
#include <QString>

namespace lumbra {

/// Where the user put each display in the compositor's layout, kept across starts: a compositor
/// gives a display made again a new name or serial, so its own saved layout never matches it. A
/// place is a point the backend chooses (on GNOME the monitor's offset from the primary one's
/// corner, which stays true when the compositor shifts the whole layout). Written to a small file
/// of its own after each change, under the file's lock, over what another instance saved there
/// meanwhile (two sessions, one home).
class MonitorPlaces final {
public:
    /// \a fileName in $XDG_STATE_HOME/Lumbra, with ~/.local/state when it is unset.
    static QString stateFilePath(const QString& fileName);

    /// The places in \a filePath (missing or unreadable: none); an empty path keeps them in memory.
    explicit MonitorPlaces(QString filePath);

    std::optional<QPoint> offsetOf(const QString& display) const;
    /// Records \a offset for \a display; the file is written only when it changed, keeping the
    /// other displays' places as the file has them then.
    void remember(const QString& display, QPoint offset);
    /// Forgets \a display's place; the file is written only when it had one.
    void forget(const QString& display);

private:
    /// Saves \a display's place as known here (or its absence) over what the file holds now.
    void write(const QString& display);

    const QString m_filePath;
    std::map<QString, QPoint> m_offsets;
};

} // namespace lumbra
