#include "manager/NewDisplayValues.h"

#include <algorithm>

#include <QChar>

namespace lumbra {

namespace {

bool isTrimmedCharacter(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

} // namespace

QString NewDisplayValues::defaultName(std::uint32_t serial)
{
    return QStringLiteral("Virtual_LCD_(%1)").arg(serial);
}

QString NewDisplayValues::trimmedName(const QString& name)
{
    qsizetype begin = 0;
    qsizetype end = name.size();
    while (begin < end && isTrimmedCharacter(name.at(begin)))
        ++begin;
    while (end > begin && isTrimmedCharacter(name.at(end - 1)))
        --end;
    return name.mid(begin, end - begin);
}

std::int64_t NewDisplayValues::clampedWidth(std::int64_t width)
{
    return std::clamp(width, minimumWidth, maximumWidth);
}

std::int64_t NewDisplayValues::clampedHeight(std::int64_t height)
{
    return std::clamp(height, minimumHeight, maximumHeight);
}

} // namespace lumbra
