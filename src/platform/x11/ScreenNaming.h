#pragma once

#include "platform/Edid.h"

#include <optional>

#include <QString>

namespace lumbra {

/// The user-visible name of a monitor that a display query reports.
class ScreenNaming final {
public:
    /// The name a user knows a panel by, from its EDID: the monitor name with the manufacturer's
    /// letters in front unless it begins with them, else the letters and the product code
    /// ("DEL 40F4"); empty when the EDID gives neither a name nor valid letters.
    static QString ofEdid(const EdidInfo& edid);

    /// For a monitor shown on an output with \a edid: its EDID's name, else \a monitorName (the X name).
    static QString ofOutput(const std::optional<EdidInfo>& edid, const QString& monitorName);

    /// For a Lumbra monitor: the \a displayName it was created with, else the name in its \a edid,
    /// else \a monitorName (the X name).
    static QString ofRecord(const QString& displayName, const std::optional<EdidInfo>& edid,
                            const QString& monitorName);
};

} // namespace lumbra
