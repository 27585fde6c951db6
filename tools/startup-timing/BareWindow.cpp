// The yardstick for the program's start: a plain widget window with the main window's title, so
// the timer waits for both the same way.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Lumbra!Lumbra!Lumbra!"));
    window.resize(640, 480);
    window.show();
    return QApplication::exec();
}
