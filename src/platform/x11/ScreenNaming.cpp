/*
 * Picks the name shown for a monitor from a list of fallbacks: a name stored with it, its EDID,
 * then its X name.
 */
#include "platform/x11/ScreenNaming.h"

namespace lumbra {

QString ScreenNaming::ofEdid(const EdidInfo& edid)
{
    const QString letters = Edid::manufacturerLetters(edid.manufacturer);
    const QString name = edid.monitorName.value_or(QString()).trimmed();
    if (name.isEmpty()) {
        if (letters.isEmpty())
            return {};
        // Pads the product code to four hexadecimal digits: letters ACM with code 162 (0xA2) give
        // "ACM 00A2".
        return letters + QLatin1Char(' ') +
               QStringLiteral("%1").arg(edid.productCode, 4, 16, QLatin1Char('0')).toUpper();
    }
    // Ignores case: ACM with "Acme 27" stays "Acme 27", while "Wide 27" becomes "ACM Wide 27".
    if (letters.isEmpty() || name.startsWith(letters, Qt::CaseInsensitive))
        return name;
    return letters + QLatin1Char(' ') + name;
}

QString ScreenNaming::ofOutput(const std::optional<EdidInfo>& edid, const QString& monitorName)
{
    const QString name = edid ? ofEdid(*edid) : QString();
    return name.isEmpty() ? monitorName : name;
}

QString ScreenNaming::ofRecord(const QString& displayName, const std::optional<EdidInfo>& edid,
                               const QString& monitorName)
{
    if (!displayName.isEmpty())
        return displayName;
    // Leaves out the manufacturer's letters, unlike ofOutput().
    const QString name = edid ? edid->monitorName.value_or(QString()).trimmed() : QString();
    return name.isEmpty() ? monitorName : name;
}

} // namespace lumbra
