/*
 * Listens for output events on a subscribed sway socket and turns them into two callbacks.
 * connect() opens the socket and subscribes before the object exists, so a watch that was returned
 * is already subscribed. From then on the notifier calls readable() from the event loop whenever
 * the socket has data or has closed.
 */
#include "platform/sway/SwayOutputWatch.h"

#include "model/LogCategories.h"
#include "platform/sway/SwaySocket.h"

#include <QDebug>
#include <QJsonObject>
#include <QSocketNotifier>

namespace lumbra {

std::unique_ptr<SwayOutputWatch>
SwayOutputWatch::connect(const QString& socketPath, std::function<void()> changed, std::function<void()> gone)
{
    Result<std::unique_ptr<SwaySocket>> socket = SwaySocket::connect(socketPath);
    if (!socket) {
        qCWarning(lcSway).noquote() << "sway's output events cannot be heard:" << socket.reason();
        return nullptr;
    }
    const Result<QJsonDocument> subscribed =
        socket.value()->ask(SwayMessage::Subscribe, QByteArrayLiteral("[\"output\"]"));
    // An answer that arrives can still be a refusal, so the success field is checked as well.
    if (!subscribed || !subscribed.value().object().value(QStringLiteral("success")).toBool()) {
        qCWarning(lcSway).noquote() << "sway does not send its output events:"
                                    << (subscribed ? QStringLiteral("refused") : subscribed.reason());
        return nullptr;
    }
    return std::unique_ptr<SwayOutputWatch>(
        new SwayOutputWatch(std::move(socket.value()), std::move(changed), std::move(gone)));
}

// The notifier uses the socket's descriptor, so m_socket must stay declared before m_notifier: it
// is then built first and destroyed last.
SwayOutputWatch::SwayOutputWatch(std::unique_ptr<SwaySocket> socket, std::function<void()> changed,
                                 std::function<void()> gone)
    : m_socket(std::move(socket)),
      m_notifier(std::make_unique<QSocketNotifier>(m_socket->descriptor(), QSocketNotifier::Read)),
      m_changed(std::move(changed)), m_gone(std::move(gone))
{
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, this, &SwayOutputWatch::readable);
}

SwayOutputWatch::~SwayOutputWatch() = default;

void SwayOutputWatch::readable()
{
    // Several waiting events make a single changed call. When the connection ended in the same
    // read, only gone is called.
    const bool any = !m_socket->readEvents().empty();
    if (m_socket->gone()) {
        // Not deleted in its own signal.
        m_notifier->setEnabled(false);
        // Ownership passes to the event loop, so the destructor does not delete the notifier a
        // second time.
        m_notifier.release()->deleteLater();
        qCInfo(lcSway).noquote() << m_socket->goneReason();
        if (m_gone)
            m_gone();
        return;
    }
    if (any && m_changed)
        m_changed();
}

} // namespace lumbra
