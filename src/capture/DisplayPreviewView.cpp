#include "capture/DisplayPreviewView.h"

#include <algorithm>
#include <cmath>

#include <QContextMenuEvent>
#include <QCursor>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace lumbra {

DisplayPreviewView::DisplayPreviewView(CaptureContext& context, QWidget* parent)
    : QWidget(parent), m_lifecycle(context), m_statusLabel(new QLabel(this))
{
    m_lifecycle.receiver().setTargetLayer(&m_imageLayer);

    // Every pixel is painted black or picture, so Qt need not clear first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);

    m_statusLabel->setTextFormat(Qt::PlainText);
    m_statusLabel->setAlignment(Qt::AlignCenter);
    m_statusLabel->setWordWrap(true);
    // Presses on the text still start a window drag, and hovering it still counts as the view.
    m_statusLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette palette = m_statusLabel->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    m_statusLabel->setPalette(palette);
    QFont font = m_statusLabel->font();
    font.setPointSizeF(statusPointSize);
    m_statusLabel->setFont(font);

    connect(&m_imageLayer, &ImageLayer::contentsChanged, this, qOverload<>(&QWidget::update));
    connect(&m_lifecycle, &CaptureLifecycle::statusChanged, this, &DisplayPreviewView::applyStatus);
    applyStatus();
}

DisplayPreviewView::~DisplayPreviewView() = default;

void DisplayPreviewView::updateBorder()
{
    const int width = m_borderVisible && !m_suppressBorder ? 1 : 0;
    if (width == m_borderWidth)
        return;
    m_borderWidth = width;
    update();
}

void DisplayPreviewView::applyStatus()
{
    m_statusLabel->setText(m_lifecycle.statusText());
    m_statusLabel->setVisible(m_lifecycle.isStatusVisible());
    layoutStatus();
}

void DisplayPreviewView::layoutStatus()
{
    // As wide as the inset allows; the label centres its lines, so the text sits in the middle.
    const int labelWidth = std::max(0, width() - 2 * statusInset);
    const int labelHeight = m_statusLabel->heightForWidth(labelWidth);
    m_statusLabel->setGeometry(statusInset, (height() - labelHeight) / 2, labelWidth, labelHeight);
}

void DisplayPreviewView::reportOutputSize()
{
    m_lifecycle.setOutputSize(size() * devicePixelRatioF());
}

void DisplayPreviewView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);

    if (const FrameSurfacePtr& surface = m_imageLayer.contents(); surface && !surface->image().isNull()) {
        const QImage& image = surface->image();
        // Fitted in device pixels, so the picture's edges fall on whole pixels at any scale.
        const qreal ratio = devicePixelRatioF();
        const QSizeF device = QSizeF(size()) * ratio;
        const QSizeF fitted = QSizeF(image.size()).scaled(device, Qt::KeepAspectRatio);
        const QSizeF whole(std::round(fitted.width()), std::round(fitted.height()));
        const QPointF origin(std::round((device.width() - whole.width()) / 2),
                             std::round((device.height() - whole.height()) / 2));
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Drawn straight from the surface's memory; no copy of the picture is made.
        painter.drawImage(QRectF(origin / ratio, whole / ratio), image, QRectF(image.rect()));
    }

    if (m_borderWidth > 0) {
        const QColor grey(borderGrey, borderGrey, borderGrey);
        const qreal w = m_borderWidth;
        const qreal width = this->width();
        const qreal height = this->height();
        painter.fillRect(QRectF(0, 0, width, w), grey);
        painter.fillRect(QRectF(0, height - w, width, w), grey);
        painter.fillRect(QRectF(0, w, w, height - 2 * w), grey);
        painter.fillRect(QRectF(width - w, w, w, height - 2 * w), grey);
    }
}

void DisplayPreviewView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutStatus();
    reportOutputSize();
}

void DisplayPreviewView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape) {
        QWidget::keyPressEvent(event); // ignores it, so the parent gets it
        return;
    }
    event->accept();
    if (onEscape)
        onEscape();
}

void DisplayPreviewView::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    if (!menuProvider)
        return;
    if (QMenu* menu = menuProvider())
        menu->popup(event->globalPos());
}

void DisplayPreviewView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    setHovered(true);
}

void DisplayPreviewView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    setHovered(false);
}

void DisplayPreviewView::followPointer()
{
    setHovered(isVisible() && rect().contains(mapFromGlobal(QCursor::pos())));
}

void DisplayPreviewView::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    if (onHoverChanged)
        onHoverChanged(hovered);
}

void DisplayPreviewView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_move.begin(event->globalPosition());
    event->accept();
}

void DisplayPreviewView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_move.isActive() || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    event->accept();
    m_move.follow(event->globalPosition());
}

void DisplayPreviewView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_move.isActive()) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_move.end();
    event->accept();
}

} // namespace lumbra
