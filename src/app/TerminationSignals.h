#pragma once

#include <functional>
#include <memory>

#include <QObject>

class QSocketNotifier;

namespace lumbra {

/// Turns SIGINT, SIGTERM, SIGHUP and SIGQUIT into a call on the main thread, so that an
/// interrupted, terminated or hung-up program leaves the event loop normally and removes its
/// displays.
///
/// blockSignals() must run before any thread starts (so before the QApplication), because
/// every thread inherits the mask and the signals must reach no thread but through here.
class TerminationSignals final : public QObject {
    Q_OBJECT

public:
    static void blockSignals();

    explicit TerminationSignals(std::function<void()> onSignal, QObject* parent = nullptr);
    ~TerminationSignals() override;

private:
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void()> m_onSignal;
};

} // namespace lumbra
