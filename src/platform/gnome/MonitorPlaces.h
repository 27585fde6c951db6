#pragma once

#include <map>
#include <optional>

#include <QPoint>
#include <QString>

namespace lumbra {

/// Where the user put each display in the compositor's layout, kept across starts: the compositor
/// gives a virtual monitor made again a new serial, so its own saved layout never matches it. A
/// place is the monitor's offset from the primary one's corner, which stays true when the
/// compositor shifts the whole layout. Written to a small file of its own after each change, under
/// the file's lock, over what another instance saved there meanwhile (two sessions, one home).
class MonitorPlaces final {
public:
    /// $XDG_STATE_HOME/Lumbra/gnome-monitor-places.json, with ~/.local/state when it is unset.
    static QString defaultFilePath();

    /// The places in \a filePath (missing or unreadable: none); an empty path keeps them in memory.
    explicit MonitorPlaces(QString filePath);

    std::optional<QPoint> offsetOf(const QString& display) const;
    /// Records \a offset for \a display; the file is written only when it changed, keeping the
    /// other displays' places as the file has them then.
    void remember(const QString& display, QPoint offset);

private:
    void write(const QString& display);

    const QString m_filePath;
    std::map<QString, QPoint> m_offsets;
};

} // namespace lumbra
