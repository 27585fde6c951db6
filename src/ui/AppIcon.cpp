#include "ui/AppIcon.h"

namespace lumbra {

QIcon AppIcon::icon()
{
    return QIcon::fromTheme(QStringLiteral("io.github.lumbra.Lumbra"), bundled());
}

QIcon AppIcon::bundled()
{
    // Pictures, not the SVG: drawing an SVG takes a Qt plugin that may not be installed.
    QIcon icon;
    for (const int size : {48, 128, 256})
        icon.addFile(QStringLiteral(":/icons/lumbra-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace lumbra
