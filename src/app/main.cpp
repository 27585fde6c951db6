#include "app/TerminationSignals.h"
#include "manager/DisplayManager.h"
#include "ui/MainWindow.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    lumbra::TerminationSignals::blockSignals();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumbra"));
    QApplication::setDesktopFileName(QStringLiteral("lumbra"));

    lumbra::TerminationSignals quitOnSignal([] { QApplication::quit(); });

    int status = 0;
    {
        lumbra::MainWindow window(lumbra::DisplayManager::shared());
        window.show();
        status = QApplication::exec();
    }
    // The displays end here, on the way out, so none outlives the program.
    lumbra::DisplayManager::releaseShared();
    // Captures still stopping hold their streams in queued completions; they finish now, while the
    // application still delivers them, rather than in its destructor, which cannot release them.
    for (int turn = 0; turn < 10; ++turn) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return status;
}
