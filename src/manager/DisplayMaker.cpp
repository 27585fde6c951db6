/*
 * Asks the service for one live display at a time and puts each refusal into words for the user. A
 * counter is raised around the creation, because the service may run the event loop while it
 * waits, and a second make() arriving in that time is refused. whenIdle() and postWhenIdle() hold
 * tasks until the counter is back at zero, so that work changing the list does not run in the
 * middle of a creation. A finished display goes to onMade before the caller receives it.
 */
#include "manager/DisplayMaker.h"

#include "model/LogCategories.h"
#include "model/ShownText.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>

namespace lumbra {

DisplayMaker::DisplayMaker(VirtualDisplayService& service, Scheduler& scheduler)
    : m_service(service), m_scheduler(scheduler)
{}

MadeDisplay DisplayMaker::make(const DisplayConfig& config)
{
    // Above zero, this call came in during the wait of another make(). It is refused rather than
    // queued, as the caller needs its result at once; the service is not asked.
    if (m_making > 0) {
        qCWarning(lcDisplays).noquote()
            << QStringLiteral("the display “%1” was not created: another one is being made").arg(config.name);
        return MadeDisplay::failed(
            {DisplayRefusal::Refused,
             QCoreApplication::translate("lumbra::DisplayManager",
                                         "Lumbra is making another display. Try again in a moment.")});
    }
    // Copied: the service's wait may serve a request that changes the entry the config is in.
    const DisplayConfig values = config;
    // Raised for the service's call alone: when onMade runs or a refusal is returned, isMaking()
    // is false again.
    ++m_making;
    VirtualDisplay::Created created = VirtualDisplay::create(values, m_service);
    --m_making;
    if (!created) {
        const DisplayRefusal refusal = created.reason();
        // The service is asked for its largest screen only for NoRoom, the one refusal whose
        // sentence names a limit.
        const QString why =
            refusalText(refusal, refusal == DisplayRefusal::NoRoom ? m_service.largestScreen() : QSize());
        qCWarning(lcDisplays).noquote()
            << QStringLiteral("the display “%1” was not created: %2").arg(values.name, why);
        return MadeDisplay::failed({refusal, why});
    }
    std::shared_ptr<VirtualDisplay> display = std::move(created.value());
    qCDebug(lcDisplays).noquote() << "made" << values.name << values.width << "x" << values.height << "@"
                                  << values.refreshRate << "as" << display->serverName();
    // Told before the return, so that the lifecycle's loss callback is set by the time the caller
    // lists the display.
    if (onMade)
        onMade(display);
    return MadeDisplay::done(std::move(display));
}

void DisplayMaker::whenIdle(Scheduler::Task task)
{
    // When idle, the task runs inside this call, so the caller must be ready for its effects
    // before whenIdle() returns.
    if (m_making == 0) {
        task();
        return;
    }
    // Looks again every whileMakingRetry: a creation with 250 ms left lets the task run at the
    // third look, after 300 ms.
    m_scheduler.postAfter(whileMakingRetry, [self = QPointer<DisplayMaker>(this), task = std::move(task)] {
        if (self)
            self->whenIdle(task);
    });
}

void DisplayMaker::postWhenIdle(Scheduler::Duration delay, Scheduler::Task task)
{
    // The delay comes first and the idle check after it, so the delay is a minimum and a creation
    // under way can lengthen it.
    m_scheduler.postAfter(delay, [self = QPointer<DisplayMaker>(this), task = std::move(task)] {
        if (self)
            self->whenIdle(task);
    });
}

QString DisplayMaker::failureMessage(const QString& name, const QString& problem)
{
    // One substitution each, so that a "%1" in the name stays text.
    const QString failed =
        QCoreApplication::translate("DisplayManager", "Failed to create virtual display “%1”.")
            .arg(ShownText::safe(name));
    return problem.isEmpty() ? failed : failed + u' ' + problem;
}

QString DisplayMaker::refusalText(DisplayRefusal refusal, QSize largestScreen)
{
    switch (refusal) {
    case DisplayRefusal::NoServer:
        return QCoreApplication::translate("DisplayManager", "No display server can be reached.");
    case DisplayRefusal::UnsupportedSize:
        return QCoreApplication::translate("DisplayManager",
                                           "The display server cannot hold a display of this size.");
    case DisplayRefusal::NoRoom:
        // QSize counts as empty when a side is zero or less, so the default argument, -1 by -1,
        // gets the sentence without numbers.
        if (!largestScreen.isEmpty())
            return QCoreApplication::translate(
                       "DisplayManager", "The screen has no room left for it and cannot grow past %1 × %2.")
                .arg(largestScreen.width())
                .arg(largestScreen.height());
        return QCoreApplication::translate("DisplayManager",
                                           "The screen has no room left for it and cannot grow.");
    case DisplayRefusal::NoName:
        return QCoreApplication::translate("DisplayManager", "No name for it is free on the display server.");
    case DisplayRefusal::TooMany:
        return QCoreApplication::translate("DisplayManager",
                                           "The display server already has as many Lumbra displays as "
                                           "Lumbra can keep track of.");
    case DisplayRefusal::ModeRefused:
        return QCoreApplication::translate("DisplayManager", "The display server did not accept its mode.");
    case DisplayRefusal::UnsupportedDesktop:
        return QCoreApplication::translate("DisplayManager", "This desktop cannot get virtual displays yet.");
    case DisplayRefusal::BackendNotLoaded:
        return QCoreApplication::translate(
            "DisplayManager", "Lumbra's support for this desktop cannot be loaded (see the log).");
    case DisplayRefusal::ServiceUnreachable:
        return QCoreApplication::translate("DisplayManager",
                                           "The desktop's service for virtual displays cannot be reached.");
    case DisplayRefusal::NoStream:
        return QCoreApplication::translate("DisplayManager",
                                           "The picture stream that keeps it alive could not be set up.");
    case DisplayRefusal::Untrusted:
        return QCoreApplication::translate(
            "DisplayManager",
            "The X server does not trust Lumbra, as with “ssh -X”. Connect with “ssh -Y” instead.");
    // The compositor's own words are in the log; the user reads the general text.
    case DisplayRefusal::CompositorRefused:
    case DisplayRefusal::Refused:
        break;
    }
    return QCoreApplication::translate("DisplayManager", "The display server refused it.");
}

} // namespace lumbra
