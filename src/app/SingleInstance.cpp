#include "app/SingleInstance.h"

#include "model/LogCategories.h"
#include "platform/InstanceClaim.h"

#include <algorithm>

#include <QDeadlineTimer>
#include <QThread>

namespace lumbra {

namespace {

using State = InstanceClaim::State;

std::chrono::milliseconds remaining(const QDeadlineTimer& deadline)
{
    return std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime()));
}

} // namespace

SingleInstance::SingleInstance(std::unique_ptr<InstanceClaim> claim,
                               std::unique_ptr<InstanceHandOver> handOver)
    : m_claim(std::move(claim)), m_handOver(std::move(handOver))
{}

SingleInstance::~SingleInstance()
{
    // The socket first: a start that wins the claim next finds the endpoint free to listen on.
    m_handOver.reset();
    m_claim.reset();
}

SingleInstance::Outcome SingleInstance::start(std::function<void(Request)> onRequest)
{
    if (!m_claim)
        return startWithoutClaim(std::move(onRequest));
    const QDeadlineTimer deadline(startWait);
    for (;;) {
        const InstanceClaim::Standing standing = m_claim->claim();
        qCDebug(lcInstance) << "claim:" << static_cast<int>(standing.state) << standing.endpoint;
        switch (standing.state) {
        case State::Won:
            return runAsHolder(std::move(onRequest));
        case State::Unavailable:
        case State::Free:
            return startWithoutClaim(std::move(onRequest));
        case State::HeldByOther:
            if (InstanceHandOver::handOverTo(standing.endpoint, Request::Show,
                                             std::min(InstanceHandOver::replyWait, remaining(deadline))))
                return Outcome::HandedOver;
            break;
        }
        // The holder may not have published yet, or be busy starting up, or have just ended.
        if (deadline.hasExpired())
            return Outcome::NotAnswered;
        QThread::msleep(static_cast<unsigned long>(std::min(retryPause, remaining(deadline)).count()));
    }
}

SingleInstance::Outcome SingleInstance::pass(Request request)
{
    const QDeadlineTimer deadline(startWait);
    while (m_claim) {
        const InstanceClaim::Standing standing = m_claim->look();
        if (standing.state == State::Unavailable)
            break;
        if (standing.state != State::HeldByOther)
            return Outcome::NotRunning;
        if (InstanceHandOver::handOverTo(standing.endpoint, request,
                                         std::min(InstanceHandOver::replyWait, remaining(deadline))))
            return Outcome::HandedOver;
        if (deadline.hasExpired())
            return Outcome::NotAnswered;
        QThread::msleep(static_cast<unsigned long>(std::min(retryPause, remaining(deadline)).count()));
    }
    return m_handOver->handOver(request) ? Outcome::HandedOver : Outcome::NotRunning;
}

SingleInstance::Outcome SingleInstance::runAsHolder(std::function<void(Request)> onRequest)
{
    if (m_handOver->listen(std::move(onRequest))) {
        m_claim->publish(m_handOver->endpoint());
        return Outcome::Run;
    }
    // A live program holds this display's socket without the claim: a build from before the
    // claim. It stays the running one, as it would have without the claim.
    if (m_handOver->handOver())
        return Outcome::HandedOver;
    return Outcome::Run;
}

SingleInstance::Outcome SingleInstance::startWithoutClaim(std::function<void(Request)> onRequest)
{
    if (m_handOver->handOver())
        return Outcome::HandedOver;
    // A start that took the endpoint a moment ago is still starting up, so it gets longer to
    // answer; when the endpoint cannot be had at all, the program runs on without it.
    if (!m_handOver->listen(std::move(onRequest)) && m_handOver->handOver(Request::Show, startWait))
        return Outcome::HandedOver;
    return Outcome::Run;
}

} // namespace lumbra
