#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <QObject>
#include <QRect>
#include <QRegion>

class QSocketNotifier;

namespace lumbra {

class DamageWatch;
class XcbConnection;

/// One watch on the screen's changes for every capture of the process: a connection of its own
/// with one damage object on the root window, whose changed area is handed, once per batch of
/// drawing, to the subscribers whose rectangles it touches. Drawing that no subscriber covers
/// costs one event and one answer, however many captures run. The watch is made with the first
/// subscriber and goes with the last, so while nothing is captured, drawing costs nothing.
class DamageFeed final : public QObject {
public:
    using Handler = std::function<void(const QRegion&)>;

    /// Watches the server named by \a displayName ($DISPLAY when there is none).
    explicit DamageFeed(std::optional<std::string> displayName);
    ~DamageFeed() override;

    /// Hands \a handler, on the main loop, what changes inside \a area (root pixels); 0 when the
    /// server cannot be watched (no server, or no DAMAGE 1.1 and XFIXES 2).
    int subscribe(const QRect& area, Handler handler);
    void setArea(int subscription, const QRect& area);
    void unsubscribe(int subscription);

private:
    struct Subscriber {
        QRect area;
        Handler handler;
    };

    bool watch();
    void unwatch();
    void pump();
    void deliver(const QRegion& changed);

    const std::optional<std::string> m_displayName;
    std::unique_ptr<XcbConnection> m_connection;
    std::unique_ptr<DamageWatch> m_watch;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::optional<unsigned int> m_fetch;
    bool m_dropsAnswer = false;
    bool m_notified = false;
    std::map<int, Subscriber> m_subscribers;
    int m_lastSubscription = 0;
};

} // namespace lumbra
