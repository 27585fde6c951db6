#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QString>

class QSocketNotifier;

namespace lumbra {

class SwaySocket;

/// Hears sway's output events on a connection of its own, on the main loop. The events carry no
/// detail (sway 1.10 says only "unspecified"), so each only says: read the outputs again.
class SwayOutputWatch final : public QObject {
    Q_OBJECT

public:
    /// Subscribed to the output events at \a socketPath; null, with the reason in the log, when sway
    /// cannot be reached there. \a changed runs after each batch of events, \a gone once the
    /// connection ends.
    static std::unique_ptr<SwayOutputWatch> connect(const QString& socketPath, std::function<void()> changed,
                                                    std::function<void()> gone);
    ~SwayOutputWatch() override;

private:
    SwayOutputWatch(std::unique_ptr<SwaySocket> socket, std::function<void()> changed,
                    std::function<void()> gone);
    void readable();

    std::unique_ptr<SwaySocket> m_socket;
    std::unique_ptr<QSocketNotifier> m_notifier;
    const std::function<void()> m_changed;
    const std::function<void()> m_gone;
};

} // namespace lumbra
