/*
 * Paints a translucent strip with a centred title and three round buttons, and turns left-button
 * input on it into button clicks or window drags. A press on a button is held in m_pressedButton
 * until the release decides whether it clicks; a press elsewhere goes to m_move, which follows the
 * pointer until the release. Showing and hiding run through one opacity, set at once or stepped by
 * m_fade, and at zero the strip drops the pointer state and stops taking the mouse. Painting reads
 * that opacity, the hovered and pressed buttons and the elided title, so changes to them end in
 * update().
 */
#include "preview/TitleOverlayView.h"

#include <utility>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace lumbra {

namespace {

const QColor stripColour(30, 30, 32, 184);
const QColor hairlineColour(255, 255, 255, 36);
const QColor textColour(236, 236, 236);
const QColor glyphColour(28, 30, 38);

constexpr qreal buttonDiameter = 12;
constexpr qreal firstButtonLeft = 8;
constexpr qreal buttonPitch = 20;
// A little beyond the round face, so a near miss still counts without reaching the next button.
constexpr qreal buttonHitSlack = 3;

// Plain grey faces with their glyph; under the pointer the close button warns in red.
QColor faceColour(TitleOverlayView::Button button, bool hovered)
{
    if (hovered && button == TitleOverlayView::Button::Close)
        return QColor(200, 66, 58);
    return hovered ? QColor(176, 186, 214) : QColor(150, 160, 190);
}

} // namespace

TitleOverlayView::TitleOverlayView(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true); // for the buttons' hover highlight
    QFont titleFont = font();
    titleFont.setPointSizeF(titlePointSize);
    titleFont.setWeight(QFont::DemiBold);
    setFont(titleFont);

    m_fade.setDuration(fadeMilliseconds);
    m_fade.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&m_fade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setOpacity(value.toReal()); });
    elideTitle();
}

TitleOverlayView::~TitleOverlayView() = default;

void TitleOverlayView::setTitle(const QString& title)
{
    m_title = title;
    elideTitle();
}

// The equal margins on both sides keep the title centred on the whole strip. A strip narrower than
// both margins together would give a negative width, so the result is then zero wide; eliding and
// painting both use this rectangle and so agree on the space.
QRect TitleOverlayView::titleRect() const
{
    const QRect strip = rect().adjusted(titleMargin, 0, -titleMargin, 0);
    return strip.isValid() ? strip : QRect(strip.topLeft(), QSize(0, strip.height()));
}

// Painting and hit testing share this geometry. The enum's value picks the place: value 1 gives a
// left edge of 8 + 20 × 1 = 28, and the face spans 28 to 40.
QRectF TitleOverlayView::buttonRect(Button button)
{
    const qreal left = firstButtonLeft + buttonPitch * static_cast<int>(button);
    return QRectF(left, (stripHeight - buttonDiameter) / 2, buttonDiameter, buttonDiameter);
}

// A fade starts from the opacity reached so far, so reversing one halfway causes no jump: hiding
// at 0.4 runs from 0.4 to 0. The running fade is stopped first, or its next step would overwrite
// an opacity set directly. Until a fade out reaches 0, the strip still takes clicks.
void TitleOverlayView::setChromeVisible(bool visible, bool animated)
{
    const qreal target = visible ? 1 : 0;
    m_fade.stop();
    if (!animated || m_opacity == target) {
        setOpacity(target);
        return;
    }
    m_fade.setStartValue(m_opacity);
    m_fade.setEndValue(target);
    m_fade.start();
}

void TitleOverlayView::setOpacity(qreal opacity)
{
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    // Fully transparent, the strip lets the view below have the pointer.
    const bool transparent = opacity <= 0;
    if (transparent != testAttribute(Qt::WA_TransparentForMouseEvents)) {
        setAttribute(Qt::WA_TransparentForMouseEvents, transparent);
        // Pointer events may no longer arrive to clear these, so a highlight would still be there
        // when the strip returns. With the pressed button forgotten, a late release clicks
        // nothing.
        if (transparent) {
            m_hoveredButton.reset();
            m_pressedButton.reset();
            m_move.end();
        }
    }
    update();
}

// Works from the full m_title each time, so a title cut in a narrow window grows back when it
// widens. It has to run again whenever the text, the width or the font changes.
void TitleOverlayView::elideTitle()
{
    m_shownTitle = fontMetrics().elidedText(m_title, Qt::ElideMiddle, titleRect().width());
    update();
}

void TitleOverlayView::setHoveredButton(std::optional<Button> button)
{
    if (button == m_hoveredButton)
        return;
    m_hoveredButton = button;
    update();
}

// With the slack, neighbouring hit areas stay apart: a face from 8 to 20 reaches from 5 to 23, and
// the next one begins at 25. At most one button can therefore match, whatever the order of the
// loop.
std::optional<TitleOverlayView::Button> TitleOverlayView::buttonAt(QPointF position) const
{
    for (const Button button : buttons) {
        if (buttonRect(button)
                .adjusted(-buttonHitSlack, -buttonHitSlack, buttonHitSlack, buttonHitSlack)
                .contains(position))
            return button;
    }
    return std::nullopt;
}

const std::function<void()>& TitleOverlayView::callbackFor(Button button) const
{
    switch (button) {
    case Button::Close:
        return onCloseClicked;
    case Button::Minimize:
        return onMinimizeClicked;
    case Button::Zoom:
        break;
    }
    return onZoomClicked;
}

void TitleOverlayView::paintEvent(QPaintEvent*)
{
    if (m_opacity <= 0)
        return;
    QPainter painter(this);
    if (m_opacity >= 1) {
        paintChrome(painter);
        return;
    }
    // Faded as one picture, so the buttons blend with what is behind the strip, not with the strip.
    const qreal ratio = devicePixelRatioF();
    // The layer is sized in device pixels, 720 across for a 480-point strip at ratio 1.5, and
    // carries the ratio so that paintChrome() can draw in the same logical coordinates as on the
    // widget.
    QImage layer((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter layerPainter(&layer);
        paintChrome(layerPainter);
    }
    painter.setOpacity(m_opacity);
    painter.drawImage(QPointF(0, 0), layer);
}

void TitleOverlayView::paintChrome(QPainter& painter) const
{
    const QRectF strip = rect();
    painter.fillRect(strip, stripColour);
    // One device pixel high at any scale.
    const qreal hairline = 1 / devicePixelRatioF();
    painter.fillRect(QRectF(0, strip.height() - hairline, strip.width(), hairline), hairlineColour);

    painter.setPen(textColour);
    painter.setFont(font());
    painter.drawText(titleRect(), Qt::AlignCenter | Qt::TextSingleLine, m_shownTitle);

    // Turned on only after the strip and hairline are filled, so it smooths the round faces and
    // their glyphs without softening the edges of those rectangles.
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Button button : buttons)
        paintButton(painter, button);
}

void TitleOverlayView::paintButton(QPainter& painter, Button button) const
{
    const QRectF face = buttonRect(button);
    const bool hovered = m_hoveredButton == button;
    QColor colour = faceColour(button, hovered);
    // Darker only while the pointer is over the held button; once it slides off, mouseMoveEvent()
    // clears the highlight and the face looks idle again.
    if (hovered && m_pressedButton == button)
        colour = colour.darker(125);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(face);

    // The glyph says what the button does.
    const QPointF centre = face.center();
    const qreal arm = buttonDiameter * 0.22;
    QPainterPath glyph;
    switch (button) {
    case Button::Close:
        glyph.moveTo(centre + QPointF(-arm, -arm));
        glyph.lineTo(centre + QPointF(arm, arm));
        glyph.moveTo(centre + QPointF(-arm, arm));
        glyph.lineTo(centre + QPointF(arm, -arm));
        break;
    case Button::Minimize:
        glyph.moveTo(centre + QPointF(-arm * 1.2, 0));
        glyph.lineTo(centre + QPointF(arm * 1.2, 0));
        break;
    case Button::Zoom:
        glyph.moveTo(centre + QPointF(-arm * 1.2, 0));
        glyph.lineTo(centre + QPointF(arm * 1.2, 0));
        glyph.moveTo(centre + QPointF(0, -arm * 1.2));
        glyph.lineTo(centre + QPointF(0, arm * 1.2));
        break;
    }
    painter.strokePath(glyph, QPen(glyphColour, 1.2, Qt::SolidLine, Qt::RoundCap));
}

void TitleOverlayView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    elideTitle();
}

void TitleOverlayView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        elideTitle();
}

void TitleOverlayView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    setHoveredButton(std::nullopt);
}

void TitleOverlayView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event); // ignored, so the preview below handles it
        return;
    }
    event->accept();
    if (const std::optional<Button> button = buttonAt(event->position())) {
        m_pressedButton = button;
        setHoveredButton(button);
        update();
        return;
    }
    m_move.begin(event->globalPosition());
}

void TitleOverlayView::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    // A window drag takes precedence over hover, so buttons do not light up while the strip is
    // being dragged.
    if (m_move.isActive()) {
        if (event->buttons() & Qt::LeftButton)
            m_move.follow(event->globalPosition());
        return;
    }
    // While a button is held, the highlight shows whether releasing here would click it.
    const std::optional<Button> under = buttonAt(event->position());
    setHoveredButton(!m_pressedButton || under == m_pressedButton ? under : std::nullopt);
}

void TitleOverlayView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    m_move.end();
    const std::optional<Button> pressed = std::exchange(m_pressedButton, std::nullopt);
    const std::optional<Button> under = buttonAt(event->position());
    setHoveredButton(under);
    update();
    // A click needs press and release on the same button, so sliding off before letting go cancels
    // it. The fields are all updated by now, because nothing here may touch them after the
    // callback.
    if (!pressed || under != pressed)
        return;
    // A copy, since the callback may close the window and so destroy this strip and its fields.
    const std::function<void()> callback = callbackFor(*pressed);
    if (callback)
        callback();
}

} // namespace lumbra
