#include "ui/DisplayRow.h"

#include "ui/CaptionLabel.h"
#include "ui/DisplaySettingsRules.h"
#include "ui/SymbolIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace lumbra {

DisplayRow::DisplayRow(std::shared_ptr<VirtualDisplay> display, QWidget* parent)
    : QWidget(parent), m_display(std::move(display))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 6);

    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    auto* name = new QLabel(m_display->config().name, this);
    name->setObjectName(QStringLiteral("name"));
    name->setTextFormat(Qt::PlainText);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    auto* detailLine = new CaptionLabel(details(*m_display), this);
    detailLine->setObjectName(QStringLiteral("details"));
    // One line: a wrapping label would give in first when the row is short of room.
    detailLine->setWordWrap(false);
    text->addWidget(name);
    text->addWidget(detailLine);
    row->addLayout(text);
    row->addStretch(1);

    auto* preview = new QPushButton(tr("Preview"), this);
    auto* edit = new QToolButton(this);
    edit->setIcon(SymbolIcons::icon(QStringLiteral("pencil")));
    edit->setToolTip(tr("Edit"));
    edit->setAccessibleName(tr("Edit"));
    auto* remove = new QToolButton(this);
    remove->setIcon(SymbolIcons::icon(QStringLiteral("trash")));
    remove->setToolTip(tr("Remove"));
    remove->setAccessibleName(tr("Remove"));
    row->addWidget(preview);
    row->addWidget(edit);
    row->addWidget(remove);

    connect(preview, &QPushButton::clicked, this, &DisplayRow::previewClicked);
    connect(edit, &QToolButton::clicked, this, &DisplayRow::editClicked);
    connect(remove, &QToolButton::clicked, this, &DisplayRow::removeClicked);
}

QString DisplayRow::details(const VirtualDisplay& display)
{
    const DisplayConfig& config = display.config();
    return tr("%1 × %2 @ %3 · Display ID %4")
        .arg(config.width)
        .arg(config.height)
        .arg(DisplaySettingsRules::formatRefreshRate(config.refreshRate))
        .arg(display.displayID());
}

} // namespace lumbra
