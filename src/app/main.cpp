#include "app/InstanceHandOver.h"
#include "app/QtPlatformChoice.h"
#include "app/TerminationSignals.h"
#include "manager/DisplayManager.h"
#include "platform/BackendChoice.h"
#include "platform/PlatformFactory.h"
#include "ui/AppCommands.h"
#include "ui/MainWindow.h"
#include "ui/PermissionBanner.h"
#include "ui/Translations.h"

#include <chrono>
#include <memory>

#include <QApplication>

int main(int argc, char* argv[])
{
    lumbra::TerminationSignals::blockSignals();
    // Before the application object, which reads it.
    lumbra::QtPlatformChoice::apply();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumbra"));
    QApplication::setDesktopFileName(QStringLiteral("lumbra"));
    // The displays live on with the main window closed; Quit, a signal or the session ends them.
    QApplication::setQuitOnLastWindowClosed(false);
    // Before anything that shows text is made: widgets and menus read their texts when built.
    lumbra::Translations::install(app);

    lumbra::TerminationSignals quitOnSignal([] { QApplication::quit(); });

    // One program per user and X display: a second start brings the running one forward and ends
    // before it makes anything.
    auto instance = std::make_unique<lumbra::InstanceHandOver>();
    if (instance->handOver())
        return 0;
    // A start that claimed the endpoint a moment ago is still starting up, so it gets longer to
    // answer; when the endpoint cannot be had at all, the program runs on without it.
    if (!instance->listen([] { lumbra::DisplayManager::shared().showMainWindow(); }) &&
        instance->handOver(std::chrono::seconds(3)))
        return 0;

    const lumbra::BackendChoice::SessionFacts facts = lumbra::BackendChoice::gatherFacts();
    lumbra::PlatformFactory platform(lumbra::BackendChoice::decide(facts),
                                     lumbra::BackendChoice::desktopName(facts));

    int status = 0;
    {
        lumbra::DisplayManager& manager = lumbra::DisplayManager::makeShared(platform);
        lumbra::AppCommands commands(manager);
        manager.setPreviewWindowActions(commands.keyedActions());
        lumbra::MainWindow window(manager, commands);
        QObject::connect(&window, &lumbra::MainWindow::restartRequested, [&instance] {
            // Released first, so the new process starts on its own instead of handing over here.
            instance.reset();
            lumbra::PermissionBanner::restartApp();
        });
        // Once the loop is over nobody would answer a new start, which would then wait in vain.
        QObject::connect(&app, &QCoreApplication::aboutToQuit, [&instance] { instance.reset(); });
        window.show();
        status = QApplication::exec();
    }
    // No requests once the displays are going: shared() must not be used after releaseShared().
    instance.reset();
    // The displays end here, on the way out, so none outlives the program.
    lumbra::DisplayManager::releaseShared();
    return status;
}
