#include "platform/gnome/MonitorNumbers.h"

#include <QByteArray>

namespace lumbra {

std::uint32_t MonitorNumbers::vendorNumber(const QString& vendor)
{
    if (vendor.size() != 3)
        return 0;
    std::uint32_t packed = 0;
    for (const QChar c : vendor) {
        if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
            return 0;
        // Five bits a letter, 'A' being 1.
        packed = packed << 5 | static_cast<std::uint32_t>(c.unicode() - 'A' + 1);
    }
    return packed;
}

std::uint32_t MonitorNumbers::parsedNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    std::uint32_t value = 0;
    if (trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = trimmed.mid(2).toUInt(&ok, 16);
    else
        value = trimmed.toUInt(&ok, 10);
    return ok ? value : 0;
}

std::uint32_t MonitorNumbers::foreignNumber(const MutterMonitorKey& key)
{
    // 32-bit FNV-1a over the names, each ended by a zero byte so that no two keys run together.
    std::uint32_t hash = 2166136261u;
    for (const QString* part : {&key.connector, &key.vendor, &key.product, &key.serial}) {
        QByteArray bytes = part->toUtf8();
        bytes.append('\0');
        for (const char byte : bytes) {
            hash ^= static_cast<unsigned char>(byte);
            hash *= 16777619u;
        }
    }
    return hash | (lastOwnNumber + 1);
}

} // namespace lumbra
