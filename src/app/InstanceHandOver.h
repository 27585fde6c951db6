#pragma once

#include "app/InstanceProtocol.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QByteArrayView>
#include <QString>

class QTimer;

namespace lumbra {

class LocalConnection;
class LocalSocketServer;
class Scheduler;

/// The way a starting program hands over to the running one: that one is asked to bring up its
/// main window, or to carry out a command of the command line, and answers; the new one can end. Which one
/// runs is decided by SingleInstance through the display server; only where none can be asked does this
/// endpoint decide alone: a start offers to hand over first and otherwise listens for requests itself.
///
/// The endpoint is a local socket in the user's runtime directory, which no other user can enter;
/// a lock file beside it, there only while a start listens, makes its probe and listen one step.
/// Where the directory's path is too long for a socket address, the socket has an abstract name
/// instead (PublishedEndpoint::abstractPrefix() and a digest of the path), which any user could reach: both
/// ends then check that the other runs as this user, as they always do. Per connection the listening side
/// takes one request line of InstanceProtocol and answers it with one line; a line that is no such request is
/// answered with an error. A connection that sends more than InstanceProtocol::maximumRequestSize without a
/// line break is answered so as well, and one that has not sent its line within requestWait is closed
/// unanswered. A request whose deadline has passed by the time its turn comes is answered with an error and
/// not carried out; handOver() gives every request the deadline of its own wait.
class InstanceHandOver final {
public:
    using Request = InstanceProtocol::Request;
    using Reply = InstanceProtocol::Reply;
    /// Answers one request; runs from the event loop of the thread that listens.
    using Handler = std::function<Reply(const Request&)>;

    /// The lines of starts from before the JSON requests, still taken and acknowledged with
    /// acknowledgement, so that such a start still brings the running program forward.
    static constexpr QByteArrayView showRequest{"show\n"};
    static constexpr QByteArrayView resetPreviewsRequest{"reset-previews\n"};
    static constexpr QByteArrayView acknowledgement{"ok\n"};
    /// How long the running program keeps a connection that has not made its whole request, and
    /// one that has not taken its whole answer.
    static constexpr std::chrono::milliseconds requestWait{1000};
    /// How long a starting program waits for the answer to a request that brings a window up,
    /// resets the previews or lists the displays.
    static constexpr std::chrono::milliseconds replyWait{1000};
    /// How long it waits for the answer to a command that makes or ends displays, which the
    /// display server takes part in.
    static constexpr std::chrono::milliseconds commandWait{10000};

    /// For this user's runtime directory and the X display in $DISPLAY.
    InstanceHandOver();
    /// For the endpoint of \a display in \a directory; see serverName().
    InstanceHandOver(const QString& directory, const QString& display);
    /// Stops listening and removes the endpoint; requests not yet passed on are dropped.
    ~InstanceHandOver();

    InstanceHandOver(const InstanceHandOver&) = delete;
    InstanceHandOver& operator=(const InstanceHandOver&) = delete;

    /// The endpoint for \a display: a file directly in \a directory whose name holds \a display with
    /// every character outside [A-Za-z0-9._-] turned into '_', so no value can lead elsewhere; or,
    /// when that path does not fit a socket address, the abstract name that stands for it.
    /// Empty when \a directory is empty or relative: a relative name would depend on the working
    /// directory, which may be one other users can reach.
    static QString serverName(const QString& directory, const QString& display);
    /// serverName() of this object's directory and display; empty when there is none to use.
    const QString& endpoint() const { return m_endpoint; }

    /// Makes \a request of the running instance and gives its answer; nothing when nobody listens
    /// (a file left by a crashed run included), another user listens there, or no answer of this
    /// version comes within \a wait.
    /// \a sent (may be null) tells whether the request reached a listener, so whether making it
    /// again could do it twice. Blocks, so the instance it reaches must run its event loop
    /// elsewhere.
    std::optional<Reply> handOver(const Request& request = {}, std::chrono::milliseconds wait = replyWait,
                                  bool* sent = nullptr) const;
    /// handOver() to \a endpoint, which another process published; nothing when it is empty.
    static std::optional<Reply> handOverTo(const QString& endpoint, const Request& request = {},
                                           std::chrono::milliseconds wait = replyWait, bool* sent = nullptr);

    /// Starts answering requests: each one is answered by \a handler, called from this thread's
    /// event loop. False when a live instance holds the endpoint (it answered a connection) or the
    /// endpoint cannot be had, as when another user holds its abstract name; the program then runs
    /// on without taking requests. An endpoint that nobody answers is left by a run that ended
    /// without cleaning up and is replaced. True at once when already listening, keeping the first
    /// handler.
    bool listen(Handler handler);
    bool isListening() const { return m_server != nullptr; }

private:
    // True when something accepts connections at the endpoint.
    bool isHeld() const;
    void serve(LocalConnection* connection);
    // Answers the complete \a line that \a connection sent (empty: too long), restarting \a bound,
    // the connection's own timer, for the answer.
    void answer(LocalConnection* connection, QTimer* bound, const QByteArray& line);

    QString m_endpoint;
    QString m_lockPath;
    Handler m_handler;
    // Times the server's pauses; goes after it.
    std::unique_ptr<Scheduler> m_scheduler;
    std::unique_ptr<LocalSocketServer> m_server;
};

} // namespace lumbra
