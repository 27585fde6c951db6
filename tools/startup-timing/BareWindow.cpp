// The yardstick for the program's start: a plain widget window with the main window's title, so
// the timer waits for both the same way. With --text it also has a menu and a line of text, so
// it pays for the fonts as any window with words does.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Lumbra!Lumbra!Lumbra!"));
    if (QApplication::arguments().contains(QStringLiteral("--text"))) {
        window.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("&Quit"));
        window.setCentralWidget(new QLabel(QStringLiteral("A window with a line of text")));
    }
    window.resize(640, 480);
    window.show();
    return QApplication::exec();
}
