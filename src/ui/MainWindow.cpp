#include "ui/MainWindow.h"

#include "manager/DisplayManager.h"

#include <QLabel>
#include <QVBoxLayout>

namespace lumbra {

MainWindow::MainWindow(DisplayManager& manager, QWidget* parent) : QWidget(parent), m_manager(&manager)
{
    setWindowTitle(tr("Lumbra"));
    setMinimumWidth(460);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);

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
        delete item->widget();
        delete item;
    }
    for (const auto& display : m_manager->displays()) {
        const DisplayConfig& c = display->config();
        auto* row = new QLabel(this);
        row->setTextFormat(Qt::RichText);
        row->setText(QStringLiteral("<b>%1</b><br><span style='color:gray'>%2 × %3 @ %4 Hz · %5</span>")
                         .arg(c.name.toHtmlEscaped())
                         .arg(c.width)
                         .arg(c.height)
                         .arg(c.refreshRate)
                         .arg(tr("Display ID %1").arg(display->displayID())));
        m_rows->addWidget(row);
    }
    m_empty->setVisible(m_manager->displays().empty());
    const auto& error = m_manager->lastError();
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
}

} // namespace lumbra
