#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <QByteArrayView>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace lumbra {

/// The way a starting program hands over to the running one: that one is asked to bring up its
/// main window (or to reset its previews) and the new one can end. Which one runs is decided by
/// SingleInstance through the display server; only where none can be asked does this endpoint
/// decide alone: a start offers to hand over first and otherwise listens for requests itself.
///
/// The endpoint is a local socket in the user's runtime directory, which no other user can enter.
/// Per connection the listening side takes one of its fixed requests and answers it with a fixed
/// acknowledgement; anything else, or nothing in time, closes the connection.
class InstanceHandOver final {
public:
    /// What the running program is asked to do.
    enum class Request {
        Show,          ///< bring up the main window
        ResetPreviews, ///< put every preview back in its place, as the emergency hot key does
    };

    /// What a starting program sends for each request, and what the running one answers.
    static constexpr QByteArrayView showRequest{"show\n"};
    static constexpr QByteArrayView resetPreviewsRequest{"reset-previews\n"};
    static constexpr QByteArrayView acknowledgement{"ok\n"};
    /// Bytes taken from one connection before it is given up as not a request.
    static constexpr qint64 maximumRequestSize = 64;
    /// How long a starting program waits for the answer, and so how long the running one keeps a
    /// connection that has not made its request.
    static constexpr std::chrono::milliseconds replyWait{1000};

    /// For this user's runtime directory and the X display in $DISPLAY.
    InstanceHandOver();
    /// For the endpoint of \a display in \a directory; see serverName().
    InstanceHandOver(const QString& directory, const QString& display);
    /// Stops listening and removes the endpoint; requests not yet passed on are dropped.
    ~InstanceHandOver();

    InstanceHandOver(const InstanceHandOver&) = delete;
    InstanceHandOver& operator=(const InstanceHandOver&) = delete;

    /// The endpoint for \a display: a file directly in \a directory whose name holds \a display with
    /// every character outside [A-Za-z0-9._-] turned into '_', so no value can lead elsewhere.
    /// Empty when \a directory is empty or relative: QLocalServer would put a bare name in the shared
    /// temporary directory, where other users can reach it.
    static QString serverName(const QString& directory, const QString& display);
    /// serverName() of this object's directory and display; empty when there is none to use.
    const QString& endpoint() const { return m_endpoint; }

    /// Makes \a request of the running instance. True once it has acknowledged within \a wait;
    /// false when nobody listens (a file left by a crashed run included) or the answer does not
    /// come. Blocks, so the instance it reaches must run its event loop elsewhere.
    bool handOver(Request request = Request::Show, std::chrono::milliseconds wait = replyWait) const;
    /// handOver() to \a endpoint, which another process published; false when it is empty.
    static bool handOverTo(const QString& endpoint, Request request = Request::Show,
                           std::chrono::milliseconds wait = replyWait);

    /// Starts answering requests: each one posts \a onRequest with it to this thread's event loop.
    /// False when a live instance holds the endpoint (it answered a connection) or the endpoint
    /// cannot be had; the program then runs on without taking requests. An endpoint that nobody
    /// answers is left by a run that ended without cleaning up and is replaced. True at once when
    /// already listening, keeping the first callback.
    bool listen(std::function<void(Request)> onRequest);
    bool isListening() const { return m_server != nullptr; }

private:
    // True when something accepts connections at the endpoint.
    bool isHeld() const;
    void serve(QLocalSocket* socket);

    QString m_endpoint;
    QString m_lockPath;
    std::function<void(Request)> m_onRequest;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace lumbra
