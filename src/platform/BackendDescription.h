#pragma once

#include <QString>

namespace lumbra {

/// What the user is told about the backend that serves the displays, in words the platform
/// gives; nothing above the service interfaces learns more of the backend than this.
struct BackendDescription {
    /// The backend as the user knows it ("X11"); empty when none serves the displays.
    QString name;
    /// What it cannot do, in a sentence or two; empty when there is nothing to tell.
    QString limits;
    /// How the reset combination reaches the program from other apps, or why it does not; empty
    /// when the program's own key grab hears it anywhere.
    QString resetShortcut;
    /// The desktop names the displays itself and ignores their vendor, product, serial, physical
    /// size and colours, which are still kept with each display.
    bool ignoresIdentity = false;
    /// Where new displays appear, in a sentence; empty when the backend makes none.
    QString placement;
};

} // namespace lumbra
