/*
 * Draws a sunken horizontal line through QFrame's own shape and shadow settings.
 */
#include "ui/Divider.h"

namespace lumbra {

Divider::Divider(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("divider"));
    setFrameShape(QFrame::HLine);
    setFrameShadow(QFrame::Sunken);
}

} // namespace lumbra
