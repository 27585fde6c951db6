/*
 * Turns what a user types, or a monitor's profile, into display records. typed() and copied()
 * start an empty record with a fresh id, while edited() starts from a copy of the current one. All
 * three pass the size through the same clamps, and the typed name goes through trimmedName()
 * before it is tested for being empty. The functions hold no state.
 */
#include "manager/NewDisplayValues.h"

#include <algorithm>

#include <QChar>
#include <QUuid>

namespace lumbra {

namespace {

bool isTrimmedCharacter(QChar c)
{
    // The tab is named on its own because Unicode counts it as a control character, not as a space
    // separator. Line breaks are control characters too, so they are not trimmed.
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
    // A name of blanks alone moves begin up to end, so the second loop does not run and the result
    // is empty.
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

DisplayConfig NewDisplayValues::typed(const QString& name, std::int64_t width, std::int64_t height,
                                      double refreshRate, std::uint32_t serial)
{
    DisplayConfig config;
    config.id = QUuid::createUuid();
    config.name = trimmedName(name);
    if (config.name.isEmpty())
        config.name = defaultName(serial);
    config.width = clampedWidth(width);
    config.height = clampedHeight(height);
    config.refreshRate = refreshRate;
    config.serial = serial;
    return config;
}

DisplayConfig NewDisplayValues::copied(const MonitorProfile& profile, std::uint32_t serial)
{
    DisplayConfig config;
    config.id = QUuid::createUuid();
    // Unlike a typed name, the profile's name is taken as it is, without trimming or a default.
    config.name = profile.name;
    config.width = clampedWidth(profile.width);
    config.height = clampedHeight(profile.height);
    config.refreshRate = profile.refreshRate;
    config.serial = serial;
    config.vendorID = profile.vendorID;
    config.productID = profile.productID;
    config.widthMM = profile.widthMM;
    config.heightMM = profile.heightMM;
    return config;
}

DisplayConfig NewDisplayValues::edited(const DisplayConfig& current, const QString& name, std::int64_t width,
                                       std::int64_t height, double refreshRate)
{
    // Starting from the copy keeps the id, the serial and all else that is not set below.
    DisplayConfig next = current;
    if (const QString trimmed = trimmedName(name); !trimmed.isEmpty())
        next.name = trimmed;
    next.width = clampedWidth(width);
    next.height = clampedHeight(height);
    next.refreshRate = refreshRate;
    return next;
}

} // namespace lumbra
