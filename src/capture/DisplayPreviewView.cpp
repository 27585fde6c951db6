#include "capture/DisplayPreviewView.h"

#include "capture/PreviewZoomKeys.h"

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
#include <QPointer>
#include <QWheelEvent>
#include <QWindow>

namespace lumbra {

DisplayPreviewView::DisplayPreviewView(CaptureContext& context, QWidget* parent)
    : QWidget(parent), m_lifecycle(context), m_statusLabel(new QLabel(this)), m_scheduler(context.scheduler),
      m_zoomLabel(new QLabel(this))
{
    m_lifecycle.receiver().setTargetPicture(&m_picture);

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

    m_zoomLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_zoomLabel->setAlignment(Qt::AlignCenter);
    m_zoomLabel->setStyleSheet(QStringLiteral(
        "QLabel { color: white; background: rgba(0, 0, 0, 160); border-radius: 6px; padding: 4px 10px; }"));
    m_zoomLabel->hide();

    connect(&m_picture, &PreviewPicture::surfaceChanged, this, qOverload<>(&QWidget::update));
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
    if (!m_zoom.isZoomed()) {
        m_lifecycle.setOutputSize(size() * devicePixelRatioF());
        return;
    }
    // Zoomed, the picture needs more pixels than the view has: below 1:1 the capture scales to
    // the zoomed size; at and above 1:1 the display's full size (an empty size) is all there is.
    const double scale = zoomScale();
    const QSizeF source = sourceSize();
    m_lifecycle.setOutputSize(
        scale < 1 ? QSize(int(std::ceil(source.width() * scale)), int(std::ceil(source.height() * scale)))
                  : QSize());
}

QSizeF DisplayPreviewView::sourceSize() const
{
    // The capture runs only once the display has its configured size, so that is its pixel size.
    if (const std::shared_ptr<VirtualDisplay> display = m_lifecycle.currentDisplay())
        return QSizeF(double(display->config().width), double(display->config().height));
    if (const FrameSurfacePtr& surface = m_picture.surface(); surface)
        return QSizeF(surface->image().size());
    return {};
}

QSizeF DisplayPreviewView::deviceSize() const
{
    return QSizeF(size()) * devicePixelRatioF();
}

double DisplayPreviewView::zoomScale() const
{
    return m_zoom.scale(sourceSize(), deviceSize());
}

bool DisplayPreviewView::canZoomIn() const
{
    return m_zoom.canZoomIn(sourceSize(), deviceSize());
}

bool DisplayPreviewView::canZoomOut() const
{
    return m_zoom.canZoomOut(sourceSize(), deviceSize());
}

void DisplayPreviewView::zoomIn()
{
    zoomAbout(QRectF(QPointF(), deviceSize()).center(), +1);
}

void DisplayPreviewView::zoomOut()
{
    zoomAbout(QRectF(QPointF(), deviceSize()).center(), -1);
}

void DisplayPreviewView::zoomAbout(QPointF devicePoint, int direction)
{
    if (direction > 0)
        m_zoom.zoomIn(sourceSize(), deviceSize(), devicePoint);
    else
        m_zoom.zoomOut(sourceSize(), deviceSize(), devicePoint);
    zoomChanged();
}

void DisplayPreviewView::showActualPixels()
{
    m_zoom.setScale(1.0, sourceSize(), deviceSize(), QRectF(QPointF(), deviceSize()).center());
    zoomChanged();
}

void DisplayPreviewView::fitToWindow()
{
    if (!m_zoom.isZoomed())
        return;
    m_zoom.fit();
    zoomChanged();
}

QRectF DisplayPreviewView::pictureRect() const
{
    const QRectF rect = m_zoom.pictureRect(sourceSize(), deviceSize());
    const qreal ratio = devicePixelRatioF();
    return QRectF(rect.topLeft() / ratio, rect.size() / ratio);
}

void DisplayPreviewView::zoomChanged()
{
    if (m_panning && !m_zoom.canPan(sourceSize(), deviceSize()))
        m_panning = false;
    updatePanCursor();
    reportOutputSize();
    update();

    m_zoomLabel->setText(QStringLiteral("%1%").arg(std::lround(zoomScale() * 100)));
    m_zoomLabel->adjustSize();
    m_zoomLabel->move((width() - m_zoomLabel->width()) / 2, (height() - m_zoomLabel->height()) / 2);
    m_zoomLabel->show();
    m_zoomLabel->raise();
    if (m_zoomLabelHide)
        m_zoomLabelHide->cancel();
    const QPointer<QLabel> label(m_zoomLabel);
    m_zoomLabelHide = m_scheduler.postAfter(zoomLabelDuration, [label] {
        if (label)
            label->hide();
    });
}

void DisplayPreviewView::updatePanCursor()
{
    // The hand says that a drag pans the picture rather than moving the window.
    if (m_panning)
        setCursor(Qt::ClosedHandCursor);
    else if (m_zoom.canPan(sourceSize(), deviceSize()))
        setCursor(Qt::OpenHandCursor);
    else
        unsetCursor();
}

bool DisplayPreviewView::runZoomKey(const QKeyEvent& event)
{
    switch (PreviewZoomKeys::commandFor(event)) {
    case PreviewZoomKeys::Command::ZoomIn:
        zoomIn();
        return true;
    case PreviewZoomKeys::Command::ZoomOut:
        zoomOut();
        return true;
    case PreviewZoomKeys::Command::ActualPixels:
        showActualPixels();
        return true;
    case PreviewZoomKeys::Command::FitToWindow:
        // Fitted, Ctrl+0 is left to the window's own action (showing the main window).
        if (!m_zoom.isZoomed())
            return false;
        fitToWindow();
        return true;
    case PreviewZoomKeys::Command::None:
        break;
    }
    return false;
}

bool DisplayPreviewView::event(QEvent* event)
{
    // Taking the override keeps the key from the window's shortcuts, so Ctrl+0 resets the zoom
    // instead of showing the main window; a second enabled action on the key would be ambiguous
    // and neither would run.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const PreviewZoomKeys::Command command = PreviewZoomKeys::commandFor(*key);
        if (command != PreviewZoomKeys::Command::None &&
            (command != PreviewZoomKeys::Command::FitToWindow || m_zoom.isZoomed())) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void DisplayPreviewView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);

    if (const FrameSurfacePtr& surface = m_picture.surface(); surface && !surface->image().isNull()) {
        const QImage& image = surface->image();
        if (m_zoom.isZoomed()) {
            paintZoomed(painter, image);
        } else {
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

void DisplayPreviewView::paintZoomed(QPainter& painter, const QImage& image)
{
    const qreal ratio = devicePixelRatioF();
    const QRectF picture = m_zoom.pictureRect(sourceSize(), deviceSize());
    const QRectF visible = picture & QRectF(QPointF(), deviceSize());
    if (visible.isEmpty())
        return;
    // Only the part in sight is drawn; the picture may still be at the fitted size for a frame
    // or two after the capture was asked for more, so it is mapped by its own size.
    const double sx = image.width() / picture.width();
    const double sy = image.height() / picture.height();
    const QRectF from((visible.x() - picture.x()) * sx, (visible.y() - picture.y()) * sy,
                      visible.width() * sx, visible.height() * sy);
    // Enlarged, each display pixel stays a sharp square.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, sx > 1);
    painter.drawImage(QRectF(visible.topLeft() / ratio, visible.size() / ratio), image, from);
}

void DisplayPreviewView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutStatus();
    reportOutputSize();
    if (m_zoom.isZoomed())
        updatePanCursor();
}

void DisplayPreviewView::keyPressEvent(QKeyEvent* event)
{
    if (runZoomKey(*event)) {
        event->accept();
        return;
    }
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

void DisplayPreviewView::wheelEvent(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QWidget::wheelEvent(event);
        return;
    }
    event->accept();
    // A step per notch (120 eighths of a degree); finer wheels add up to one.
    m_wheelTurn += event->angleDelta().y();
    const QPointF anchor = event->position() * devicePixelRatioF();
    while (std::abs(m_wheelTurn) >= 120) {
        const int direction = m_wheelTurn > 0 ? +1 : -1;
        m_wheelTurn -= direction * 120;
        zoomAbout(anchor, direction);
    }
}

void DisplayPreviewView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    if (m_zoom.canPan(sourceSize(), deviceSize())) {
        m_panning = true;
        m_panLast = event->position();
        updatePanCursor();
        return;
    }
    m_move.begin(event->globalPosition());
}

void DisplayPreviewView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_panning && (event->buttons() & Qt::LeftButton)) {
        event->accept();
        m_zoom.pan((event->position() - m_panLast) * devicePixelRatioF(), sourceSize(), deviceSize());
        m_panLast = event->position();
        update();
        return;
    }
    if (!m_move.isActive() || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    event->accept();
    m_move.follow(event->globalPosition());
}

void DisplayPreviewView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_panning && event->button() == Qt::LeftButton) {
        m_panning = false;
        updatePanCursor();
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton || !m_move.isActive()) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_move.end();
    event->accept();
}

} // namespace lumbra
