#pragma once

#include "platform/x11/ActiveMonitors.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <QObject>
#include <QTimer>

class QSocketNotifier;

namespace lumbra {

class XcbConnection;

/// One look at the server's monitors every interval for every capture of the process. The server
/// sends no event when a client sets or deletes a monitor, so a capture learns that its monitor
/// moved or went only by asking; one question serves them all, however many captures run. The
/// connection is made with the first subscriber and goes with the last.
class MonitorPoll final : public QObject {
public:
    using Handler = std::function<void(const ActiveMonitors&)>;
    static constexpr std::chrono::milliseconds defaultInterval{1000};

    /// Asks the server named by \a displayName ($DISPLAY when there is none).
    explicit MonitorPoll(std::optional<std::string> displayName,
                         std::chrono::milliseconds interval = defaultInterval);
    ~MonitorPoll() override;

    /// Hands \a handler, on the main loop, each answer from the next one on; 0 when the server
    /// cannot be reached.
    int subscribe(Handler handler);
    void unsubscribe(int subscription);

private:
    bool connectToServer();
    void disconnectFromServer();
    void ask();
    void pump();

    const std::optional<std::string> m_displayName;
    std::unique_ptr<XcbConnection> m_connection;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_timer;
    std::optional<unsigned int> m_question;
    std::map<int, Handler> m_subscribers;
    int m_lastSubscription = 0;
};

} // namespace lumbra
