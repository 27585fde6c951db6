#include "ui/MainWindow.h"

#include "manager/DisplayManager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace lumbra {

MainWindow::MainWindow(DisplayManager& manager, QWidget* parent) : QWidget(parent), m_manager(&manager)
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(tr("Lumbra"));
    setMinimumWidth(460);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);

    auto* copyButton = new QToolButton(this);
    copyButton->setText(tr("Copy from Monitor"));
    copyButton->setToolTip(
        tr("Create a Lumbra display with the same name, IDs and native resolution as a connected monitor"));
    copyButton->setPopupMode(QToolButton::InstantPopup);
    m_monitorMenu = new QMenu(copyButton);
    copyButton->setMenu(m_monitorMenu);
    // Read when it opens, so that it lists the monitors connected now.
    connect(m_monitorMenu, &QMenu::aboutToShow, this, &MainWindow::fillMonitorMenu);
    layout->addWidget(copyButton, 0, Qt::AlignLeft);

    auto* heading = new QLabel(tr("Displays"), this);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.2);
    heading->setFont(headingFont);
    layout->addWidget(heading);

    m_empty = new QLabel(tr("No displays yet"), this);
    m_empty->setEnabled(false);
    layout->addWidget(m_empty);

    m_rows = new QVBoxLayout;
    m_rows->setSpacing(8);
    layout->addLayout(m_rows);

    m_error = new QLabel(this);
    m_error->setStyleSheet(QStringLiteral("color: #d12f2f;"));
    m_error->setWordWrap(true);
    layout->addWidget(m_error);
    layout->addStretch(1);

    connect(&manager, &DisplayManager::displaysChanged, this, &MainWindow::refresh);
    connect(&manager, &DisplayManager::lastErrorChanged, this, &MainWindow::refresh);
    refresh();
}

void MainWindow::refresh()
{
    if (!m_manager)
        return;
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        // Later: a row's own Remove button may be what emitted the change.
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    for (const auto& display : m_manager->displays()) {
        const DisplayConfig& c = display->config();
        auto* row = new QWidget(this);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        auto* text = new QLabel(row);
        text->setTextFormat(Qt::RichText);
        text->setText(QStringLiteral("<b>%1</b><br><span style='color:gray'>%2 × %3 @ %4 Hz · %5</span>")
                          .arg(c.name.toHtmlEscaped())
                          .arg(c.width)
                          .arg(c.height)
                          .arg(c.refreshRate)
                          .arg(tr("Display ID %1").arg(display->displayID())));
        rowLayout->addWidget(text, 1);
        auto* remove = new QPushButton(tr("Remove"), row);
        const std::weak_ptr<VirtualDisplay> weak = display;
        connect(remove, &QPushButton::clicked, this, [this, weak] {
            if (const auto target = weak.lock(); target && m_manager)
                m_manager->removeDisplay(*target);
        });
        rowLayout->addWidget(remove);
        m_rows->addWidget(row);
    }
    m_empty->setVisible(m_manager->displays().empty());
    const auto& error = m_manager->lastError();
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
}

void MainWindow::fillMonitorMenu()
{
    m_monitorMenu->clear();
    const std::vector<MonitorProfile> monitors =
        m_manager ? m_manager->connectedMonitors() : std::vector<MonitorProfile>();
    if (monitors.empty()) {
        m_monitorMenu->addAction(tr("No other monitors connected"))->setEnabled(false);
        return;
    }
    for (const MonitorProfile& profile : monitors) {
        const QString title = QStringLiteral("%1 — %2 × %3 @ %4 Hz")
                                  .arg(profile.name)
                                  .arg(profile.width)
                                  .arg(profile.height)
                                  .arg(profile.refreshRate, 0, 'g', 6);
        m_monitorMenu->addAction(title, this, [this, profile] {
            if (m_manager)
                m_manager->copyFromMonitor(profile);
        });
    }
}

} // namespace lumbra
