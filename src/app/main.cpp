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
    return status;
}
