#pragma once

#include <chrono>

#include <QElapsedTimer>
#include <QThread>

namespace lumbra::test {

/// Calls \a done every few milliseconds until it returns true or \a timeout has passed; the result
/// of the last call. The X server and the program under test run in other processes, so their
/// state can only be watched, never awaited.
template <typename Done> bool pollUntil(Done done, std::chrono::milliseconds timeout)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (done())
            return true;
        if (timer.elapsed() >= timeout.count())
            return done();
        QThread::msleep(25);
    }
}

} // namespace lumbra::test
