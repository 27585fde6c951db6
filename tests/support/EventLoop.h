#pragma once

#include <chrono>
#include <functional>

#include <QCoreApplication>
#include <QElapsedTimer>

namespace lumbra::test {

/// Runs the event loop until \a done returns true or \a deadline has passed; the result of the
/// last call. For state that the X server and Qt's event readers change, which can only be watched.
inline bool pollUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds deadline = std::chrono::seconds(3))
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > deadline.count())
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

/// Runs the event loop for \a span, for checks that nothing happens meanwhile.
inline void runFor(std::chrono::milliseconds span)
{
    pollUntil([] { return false; }, span);
}

} // namespace lumbra::test
