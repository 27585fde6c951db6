/*
 * Gathers bursts of Qt screen signals into single callbacks. The constructor connects the
 * application's signals and the screens already present, and screens added later are connected as
 * they arrive. Each signal ends in noteChange(), which posts one task and ignores further calls
 * until that task runs.
 */
#include "manager/ScreenChangeWatch.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace lumbra {

ScreenChangeWatch::ScreenChangeWatch(Scheduler& scheduler, std::function<void()> onChange, QObject* parent)
    : QObject(parent), m_scheduler(scheduler), m_onChange(std::move(onChange))
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        noteChange();
    });
    connect(app, &QGuiApplication::screenRemoved, this, &ScreenChangeWatch::noteChange);
    connect(app, &QGuiApplication::primaryScreenChanged, this, &ScreenChangeWatch::noteChange);
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
}

void ScreenChangeWatch::watch(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, &ScreenChangeWatch::noteChange);
    connect(screen, &QScreen::availableGeometryChanged, this, &ScreenChangeWatch::noteChange);
}

void ScreenChangeWatch::noteChange()
{
    if (m_pending)
        return;
    m_pending = true;
    m_scheduler.post([self = QPointer<ScreenChangeWatch>(this)] {
        // The watch can be destroyed while the task is queued; the QPointer is then null.
        if (!self)
            return;
        // Cleared before the callback, so a change noted while it runs asks for another report.
        self->m_pending = false;
        if (self->m_onChange)
            self->m_onChange();
    });
}

} // namespace lumbra
