#pragma once

#include "platform/Scheduler.h"

#include <functional>

#include <QObject>

class QScreen;

namespace lumbra {

/// Reports changes of the screen arrangement: screens added or removed, a new primary screen,
/// a screen's area or usable area changed. One arrangement change raises several of Qt's signals,
/// so they are gathered into one call on the scheduler's next turn.
class ScreenChangeWatch final : public QObject {
    Q_OBJECT

public:
    /// Watches the screens of the running QGuiApplication; \a scheduler must outlive the watch.
    ScreenChangeWatch(Scheduler& scheduler, std::function<void()> onChange, QObject* parent = nullptr);

    /// Asks for one report on the next turn, unless one is already asked for.
    void noteChange();

private:
    void watch(QScreen* screen);

    Scheduler& m_scheduler;
    std::function<void()> m_onChange;
    bool m_pending = false;
};

} // namespace lumbra
