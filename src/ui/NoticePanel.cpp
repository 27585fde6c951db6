/*
 * Shows a column of word-wrapped paragraphs beside a warning icon and replaces them as a whole
 * when new texts arrive. The constructor builds the frame once and leaves the widget hidden;
 * setTexts() then fills the inner layout and decides the visibility. A click on the optional
 * button just emits dismissed(), so the texts stay until setTexts() is called again.
 */
#include "ui/NoticePanel.h"

#include "ui/IconLabel.h"
#include "ui/SymbolIcons.h"
#include "ui/TintedPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumbra {

namespace {

const QColor tint(215, 0, 21);

} // namespace

NoticePanel::NoticePanel(bool dismissable, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    auto* icon = new IconLabel(SymbolIcons::icon(QStringLiteral("exclamationmark.triangle.fill")), this);
    row->addWidget(icon, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    m_paragraphs = new QVBoxLayout;
    m_paragraphs->setSpacing(6);
    column->addLayout(m_paragraphs);
    if (dismissable) {
        auto* dismiss = new QPushButton(tr("&Dismiss"), this);
        dismiss->setObjectName(QStringLiteral("dismiss"));
        connect(dismiss, &QPushButton::clicked, this, &NoticePanel::dismissed);
        column->addWidget(dismiss, 0, Qt::AlignLeft);
    }
    row->addLayout(column, 1);
    setVisible(false);
}

void NoticePanel::setTexts(const QStringList& texts)
{
    m_texts = texts;
    // takeAt() merely detaches an item, so the label, still a child of the panel, and its layout
    // item are both deleted here.
    while (QLayoutItem* item = m_paragraphs->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString& text : texts) {
        auto* paragraph = new QLabel(text, this);
        // Otherwise QLabel would guess the format, and a text that looks like markup would lose
        // characters.
        paragraph->setTextFormat(Qt::PlainText);
        paragraph->setWordWrap(true);
        paragraph->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_paragraphs->addWidget(paragraph);
    }
    setVisible(!texts.isEmpty());
}

void NoticePanel::paintEvent(QPaintEvent*)
{
    TintedPanel::paint(this, tint, 0.10);
}

} // namespace lumbra
