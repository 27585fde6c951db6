#include "ui/MainWindow.h"

#include "ui/AppCommands.h"
#include "ui/ContentView.h"

#include <QGuiApplication>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>

namespace lumbra {

MainWindow::MainWindow(DisplayManager& manager, const AppCommands& commands, QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(tr("Lumbra!Lumbra!Lumbra!"));

    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->addAction(commands.useSpareOutputs());
    file->addSeparator();
    file->addAction(commands.quit());
    menuBar()->addMenu(commands.makeWindowMenu(this));
    addActions(commands.keyedActions());

    m_content = new ContentView(manager, this);
    setCentralWidget(m_content);
    connect(m_content, &ContentView::restartRequested, this, &MainWindow::restartRequested);
    // The window follows its content's size and cannot be resized past it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_placed)
        return;
    m_placed = true;
    // Centred on the primary screen the first time it is shown.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

} // namespace lumbra
