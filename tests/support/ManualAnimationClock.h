#pragma once

#include <chrono>

#include <QAnimationDriver>
#include <QCoreApplication>

namespace lumbra::test {

/// While it lives, every Qt animation of the thread moves only when the test advances this clock,
/// so a fade can be looked at midway however busy the machine is.
class ManualAnimationClock final : public QAnimationDriver {
public:
    ManualAnimationClock() { install(); }
    ~ManualAnimationClock() override { uninstall(); }

    ManualAnimationClock(const ManualAnimationClock&) = delete;
    ManualAnimationClock& operator=(const ManualAnimationClock&) = delete;

    /// Moves the clock on by \a step and every running animation with it; animations started since
    /// the last step join first (Qt registers them on a later turn of the event loop).
    void advanceBy(std::chrono::milliseconds step)
    {
        QCoreApplication::processEvents();
        m_elapsed += step.count();
        advance();
    }

    qint64 elapsed() const override { return m_elapsed; }

private:
    qint64 m_elapsed = 0;
};

} // namespace lumbra::test
