#include "app/QtPlatformChoice.h"

namespace lumbra {

std::optional<QByteArray> QtPlatformChoice::platformFor(const QByteArray& display,
                                                        const QByteArray& userChoice)
{
    // An empty choice is no choice: Qt itself reads it as unset.
    if (display.trimmed().isEmpty() || !userChoice.trimmed().isEmpty())
        return std::nullopt;
    return QByteArrayLiteral("xcb");
}

void QtPlatformChoice::apply()
{
    if (const std::optional<QByteArray> platform =
            platformFor(qgetenv("DISPLAY"), qgetenv("QT_QPA_PLATFORM")))
        qputenv("QT_QPA_PLATFORM", *platform);
}

} // namespace lumbra
