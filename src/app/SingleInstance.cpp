#include "app/SingleInstance.h"

#include "model/LogCategories.h"

#include <algorithm>

#include <QThread>

namespace lumbra {

namespace {

using State = InstanceClaim::State;
using Command = InstanceProtocol::Request::Command;

std::chrono::milliseconds remaining(const QDeadlineTimer& deadline)
{
    return std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime()));
}

// The commands that make or end displays wait on the display server too, so their answer gets
// longer; the others are bounded by what is left of the start's wait.
std::chrono::milliseconds answerWait(const InstanceProtocol::Request& request, const QDeadlineTimer& deadline)
{
    switch (request.command) {
    case Command::Add:
    case Command::Remove:
    case Command::Quit:
        return InstanceHandOver::commandWait;
    case Command::Show:
    case Command::ResetPreviews:
    case Command::List:
        break;
    }
    return std::min(InstanceHandOver::replyWait, remaining(deadline));
}

// Asking again after an answer that did not come could do the request twice; only bringing the
// window up is harmless to repeat.
bool mayRepeat(const InstanceProtocol::Request& request)
{
    return request.command == Command::Show;
}

// One try at the endpoint: HandedOver, NotAnswered, or nothing when it may be tried again.
std::optional<SingleInstance::Outcome> tryEndpoint(const QString& endpoint,
                                                   const InstanceProtocol::Request& request,
                                                   const QDeadlineTimer& deadline,
                                                   InstanceProtocol::Reply* reply)
{
    bool sent = false;
    const std::optional<InstanceProtocol::Reply> answer =
        InstanceHandOver::handOverTo(endpoint, request, answerWait(request, deadline), &sent);
    if (answer) {
        if (reply)
            *reply = *answer;
        return SingleInstance::Outcome::HandedOver;
    }
    if (sent && !mayRepeat(request))
        return SingleInstance::Outcome::NotAnswered;
    return std::nullopt;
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

SingleInstance::Outcome SingleInstance::start(const Request& request, InstanceHandOver::Handler handler,
                                              Reply* reply)
{
    if (!m_claim)
        return startWithoutClaim(std::move(handler), request, reply);
    const QDeadlineTimer deadline(startWait);
    for (;;) {
        const InstanceClaim::Standing standing = m_claim->claim();
        qCDebug(lcInstance) << "claim:" << static_cast<int>(standing.state) << standing.endpoint;
        switch (standing.state) {
        case State::Won:
            return runAsHolder(std::move(handler), request, reply);
        case State::Unavailable:
        case State::Free:
            return startWithoutClaim(std::move(handler), request, reply);
        case State::HeldByOther:
            if (const auto outcome = tryHolder(standing, request, deadline, reply))
                return *outcome;
            break;
        }
        // The holder may not have published yet, or be busy starting up, or have just ended.
        if (deadline.hasExpired())
            return Outcome::NotAnswered;
        QThread::msleep(static_cast<unsigned long>(std::min(retryPause, remaining(deadline)).count()));
    }
}

SingleInstance::Outcome SingleInstance::pass(const Request& request, Reply* reply)
{
    const QDeadlineTimer deadline(startWait);
    while (m_claim) {
        const InstanceClaim::Standing standing = m_claim->look();
        if (standing.state == State::Unavailable)
            break;
        if (standing.state == State::Free) {
            // The claim may be free for a moment while the running program takes it back from a
            // client that took it; it listens all the while.
            const auto outcome = tryEndpoint(m_handOver->endpoint(), request, deadline, reply);
            return outcome.value_or(Outcome::NotRunning);
        }
        if (standing.state != State::HeldByOther)
            return Outcome::NotRunning;
        if (const auto outcome = tryHolder(standing, request, deadline, reply))
            return *outcome;
        if (deadline.hasExpired())
            return Outcome::NotAnswered;
        QThread::msleep(static_cast<unsigned long>(std::min(retryPause, remaining(deadline)).count()));
    }
    const QDeadlineTimer once(startWait);
    const auto outcome = tryEndpoint(m_handOver->endpoint(), request, once, reply);
    return outcome.value_or(Outcome::NotRunning);
}

std::optional<SingleInstance::Outcome> SingleInstance::tryHolder(const InstanceClaim::Standing& standing,
                                                                 const Request& request,
                                                                 const QDeadlineTimer& deadline, Reply* reply)
{
    // Without a usable endpoint from the holder (not yet published, or the claim is held by a
    // client that is no instance of this program) this user's own endpoint is asked: a running
    // program of this user's listens there before it publishes, and goes on listening whoever
    // holds the claim.
    const QString& endpoint = standing.endpoint.isEmpty() ? m_handOver->endpoint() : standing.endpoint;
    if (const auto outcome = tryEndpoint(endpoint, request, deadline, reply))
        return outcome;
    // Another user's endpoint cannot be reached, however long this waits.
    if (standing.endpoint.isEmpty() && standing.otherUser) {
        m_otherUser = standing.otherUser;
        return Outcome::OtherUser;
    }
    return std::nullopt;
}

SingleInstance::Outcome SingleInstance::runAsHolder(InstanceHandOver::Handler handler, const Request& request,
                                                    Reply* reply)
{
    if (m_handOver->listen(std::move(handler))) {
        m_claim->publish(m_handOver->endpoint());
        return Outcome::Run;
    }
    // A live program holds this display's socket without the claim: a build from before the
    // claim. It stays the running one, as it would have without the claim.
    const QDeadlineTimer deadline(startWait);
    return tryEndpoint(m_handOver->endpoint(), request, deadline, reply).value_or(Outcome::Run);
}

SingleInstance::Outcome SingleInstance::startWithoutClaim(InstanceHandOver::Handler handler,
                                                          const Request& request, Reply* reply)
{
    const QDeadlineTimer deadline(startWait);
    if (const auto outcome = tryEndpoint(m_handOver->endpoint(), request, deadline, reply))
        return *outcome;
    // A start that took the endpoint a moment ago is still starting up, so it gets longer to
    // answer; when the endpoint cannot be had at all, the program runs on without it.
    if (m_handOver->listen(std::move(handler)))
        return Outcome::Run;
    const QDeadlineTimer longer(startWait);
    bool sent = false;
    const std::optional<Reply> answer =
        m_handOver->handOver(request, std::max(startWait, answerWait(request, longer)), &sent);
    if (!answer)
        return Outcome::Run;
    if (reply)
        *reply = *answer;
    return Outcome::HandedOver;
}

} // namespace lumbra
