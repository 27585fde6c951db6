#include "ui/UndoBar.h"

#include "ui/ElidedLabel.h"
#include "ui/TintedPanel.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

namespace lumbra {

UndoBar::UndoBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("undoBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 6, 6);
    m_label = new QLabel(this);
    m_label->setTextFormat(Qt::PlainText);
    // The label takes the room the button leaves, and the name is cut to fit it, never the reverse.
    m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_undo = new QPushButton(tr("&Undo"), this);
    m_undo->setObjectName(QStringLiteral("undo"));
    connect(m_undo, &QPushButton::clicked, this, &UndoBar::undoClicked);
    // The usual key for undo, wherever the focus is in the window, while the bar is shown; a text
    // field with the focus keeps it only while it has an edit of its own to undo (see eventFilter).
    auto* key = new QAction(this);
    key->setShortcut(QKeySequence::Undo);
    key->setShortcutContext(Qt::WindowShortcut);
    connect(key, &QAction::triggered, this, &UndoBar::undoClicked);
    addAction(key);
    m_undo->setToolTip(tr("Undo (%1)").arg(key->shortcut().toString(QKeySequence::NativeText)));
    row->addWidget(m_label, 1);
    row->addWidget(m_undo, 0, Qt::AlignVCenter);
    setVisible(false);
}

void UndoBar::setRemovedName(const std::optional<QString>& name)
{
    m_name = name.value_or(QString());
    updateText();
    setVisible(name.has_value());
}

QString UndoBar::text() const
{
    return m_label->text();
}

void UndoBar::paintEvent(QPaintEvent*)
{
    TintedPanel::paint(this, palette().color(QPalette::Highlight), 0.12);
}

void UndoBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateText();
}

void UndoBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only while an undo is offered: the rest of the time the fields keep the key as usual.
    qApp->installEventFilter(this);
}

void UndoBar::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    qApp->removeEventFilter(this);
}

namespace {

// The line edit that takes the key for \a widget: itself, or the one inside a spin box or an
// editable list.
QLineEdit* lineEditOf(QWidget* widget)
{
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit;
    return widget->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

bool UndoBar::eventFilter(QObject* watched, QEvent* event)
{
    // A line edit claims the undo key before the window's shortcut is tried, even with nothing to
    // undo. Left unclaimed, the key goes to the shortcut and undoes the removal instead.
    if (event->type() != QEvent::ShortcutOverride ||
        !static_cast<QKeyEvent*>(event)->matches(QKeySequence::Undo))
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget != QApplication::focusWidget() || widget->window() != window())
        return false;
    QLineEdit* edit = lineEditOf(widget);
    if (!edit || edit->isReadOnly() || edit->isUndoAvailable())
        return false;
    event->ignore();
    return true;
}

void UndoBar::updateText()
{
    const QString sentence = tr("“%1” removed.");
    const QFontMetrics metrics = m_label->fontMetrics();
    const int room =
        m_label->width() - metrics.horizontalAdvance(QString(sentence).remove(QStringLiteral("%1")));
    // Before the first layout the label has no width yet; the name is then shown whole.
    const QString shown = ElidedLabel::shown(m_name, metrics, m_label->width() > 0 ? room : 1 << 20);
    m_label->setText(sentence.arg(shown));
    m_label->setToolTip(shown.contains(QStringLiteral("…")) ? m_name : QString());
}

} // namespace lumbra
