#include "ui/MainWindow.h"

#include "manager/DisplayManager.h"
#include "model/SettingsKeys.h"
#include "model/SettingsStore.h"
#include "ui/AppCommands.h"
#include "ui/ContentView.h"
#include "ui/HelpDialog.h"
#include "ui/LoginStartAction.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>

namespace lumbra {

namespace {

// Moves and resizes keep coming while the user drags; the frame is written once they stop.
constexpr int saveDelayMs = 1000;

} // namespace

MainWindow::MainWindow(DisplayManager& manager, const AppCommands& commands, SettingsStore& state,
                       QWidget* parent)
    : QMainWindow(parent), m_state(state)
{
    setObjectName(QStringLiteral("main"));
    manager.setMainWindow(this);
    setWindowTitle(tr("Lumbra!Lumbra!Lumbra!"));

    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->addAction(commands.useSpareOutputs());
    m_loginStart =
        new LoginStartAction(AutostartEntry(), QCoreApplication::applicationFilePath(), *file, this);
    connect(m_loginStart, &LoginStartAction::failed, this,
            [this](const QString& why) { QMessageBox::warning(this, tr("Start at Login"), why); });
    m_fileMenu = file;
    m_quitSeparator = file->addSeparator();
    file->addAction(commands.quit());
    menuBar()->addMenu(commands.makeWindowMenu(this));
    QMenu* help = menuBar()->addMenu(tr("&Help"));
    QAction* guide = help->addAction(tr("Lumbra &Help"), this, &MainWindow::showHelp);
    guide->setShortcut(QKeySequence::HelpContents);
    help->addAction(tr("&About Lumbra"), this, &MainWindow::showAbout);
    addActions(commands.keyedActions());

    m_content = new ContentView(manager, this);
    setCentralWidget(m_content);
    connect(m_content, &ContentView::restartRequested, this, &MainWindow::restartRequested);

    m_saveLater.setSingleShot(true);
    m_saveLater.setInterval(saveDelayMs);
    connect(&m_saveLater, &QTimer::timeout, this, &MainWindow::saveFrame);
    // A quit (the menu, a signal, the session ending) does not hide the window first.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (isVisible())
            saveFrame();
    });
}

MainWindow::~MainWindow() = default;

void MainWindow::addFileAction(QAction* action)
{
    m_fileMenu->insertAction(m_quitSeparator, action);
}

void MainWindow::showHelp()
{
    if (!m_help) {
        m_help = new HelpDialog(this);
        m_help->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_help->show();
    m_help->raise();
    m_help->activateWindow();
}

void MainWindow::showAbout()
{
    QMessageBox::about(this, tr("About Lumbra"),
                       tr("<h3>Lumbra %1</h3>"
                          "<p>Virtual displays for the Linux desktop, each with a live preview window.</p>"
                          "<p>Released under the MIT licence.</p>")
                           .arg(QCoreApplication::applicationVersion().toHtmlEscaped()));
}

void MainWindow::saveFrame()
{
    m_saveLater.stop();
    if (!m_placed)
        return;
    const QByteArray frame = saveGeometry();
    if (m_state.data(SettingsKeys::mainWindowFrame) != frame)
        m_state.setData(SettingsKeys::mainWindowFrame, frame);
}

bool MainWindow::event(QEvent* event)
{
    const bool handled = QMainWindow::event(event);
    // The content asks for another size when rows come or go.
    if (event->type() == QEvent::LayoutRequest && m_placed)
        fitHeight();
    return handled;
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_placed)
        return;
    place();
    m_placed = true;
}

void MainWindow::hideEvent(QHideEvent* event)
{
    QMainWindow::hideEvent(event);
    if (m_placed)
        saveFrame();
}

void MainWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    if (m_placed && isVisible())
        m_saveLater.start();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // The program's own resizes (and the layout's, to a new minimum) come first, unprompted; the
    // window system then confirms them. A height it brings that nobody here asked for is the
    // user's.
    if (!event->spontaneous())
        m_requestedHeight = height();
    else if (height() != m_requestedHeight)
        m_userSized = true;
    if (m_placed && isVisible())
        m_saveLater.start();
}

void MainWindow::place()
{
    // Qt puts a kept frame back inside the screens that exist now, and makes it smaller where a
    // screen is too small for it.
    if (const std::optional<QByteArray> kept = m_state.data(SettingsKeys::mainWindowFrame);
        kept && restoreGeometry(*kept)) {
        keepInsideScreen();
        // A window no taller than its content follows it; one made taller keeps the user's height.
        m_userSized = height() > sizeHint().height();
        return;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame's own height is not known before the window manager has framed the window; keep
    // room for a title bar.
    const int titleAllowance = style()->pixelMetric(QStyle::PM_TitleBarHeight) + 8;
    const QSize wanted = sizeHint().expandedTo(minimumSizeHint());
    const QSize size(
        std::min(wanted.width(), area.width()),
        std::max(minimumSizeHint().height(), std::min(wanted.height(), area.height() - titleAllowance)));
    resize(size);
    QRect frame(QPoint(), size + QSize(0, titleAllowance));
    frame.moveCenter(area.center());
    move(frame.topLeft());
}

void MainWindow::fitHeight()
{
    if (m_userSized || isMaximized() || isFullScreen())
        return;
    const QRect area = availableArea();
    if (area.isEmpty())
        return;
    const QRect frame = frameGeometry();
    const int decoration = frame.height() - height();
    const int wanted =
        std::max(minimumSizeHint().height(), std::min(sizeHint().height(), area.height() - decoration));
    if (wanted == height())
        return;
    // Taller, it moves up as far as it must to stay on the screen.
    const int top = std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - wanted - decoration));
    if (top != frame.top())
        move(frame.left(), top);
    resize(width(), wanted);
}

void MainWindow::keepInsideScreen()
{
    // Qt's own check lets the frame stick out by its border; the screen the window shows most
    // of takes it whole.
    const QRect frame = frameGeometry();
    const QScreen* best = nullptr;
    qint64 shown = -1;
    for (const QScreen* candidate : QGuiApplication::screens()) {
        const QRect common = candidate->availableGeometry() & frame;
        const qint64 area = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
        if (area > shown) {
            best = candidate;
            shown = area;
        }
    }
    if (!best)
        return;
    const QRect area = best->availableGeometry();
    const QSize decoration = frame.size() - size();
    const QSize fitted = size().boundedTo(area.size() - decoration).expandedTo(minimumSize());
    if (fitted != size())
        resize(fitted);
    const QSize outer = fitted + decoration;
    const int left =
        std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() + 1 - outer.width()));
    const int top =
        std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height()));
    if (QPoint(left, top) != frame.topLeft())
        move(left, top);
}

QRect MainWindow::availableArea() const
{
    const QScreen* on = screen();
    return on ? on->availableGeometry() : QRect();
}

} // namespace lumbra
