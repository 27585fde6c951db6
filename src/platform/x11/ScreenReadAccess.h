#pragma once

#include "platform/CaptureService.h"

#include <QCoreApplication>

namespace lumbra {

class XcbConnection;

/// Whether the X server lets this client read the screen. A client connected with a cookie the
/// SECURITY extension marked untrusted (what "ssh -X" hands out) has every read of another
/// client's or the root window's pixels refused, and sees neither RandR nor Damage. The trust
/// belongs to the cookie, so it holds for every connection of the process and its restarts.
class ScreenReadAccess final {
    Q_DECLARE_TR_FUNCTIONS(ScreenReadAccess)

public:
    ScreenReadAccess() = delete;

    /// Granted when one pixel of the root window can be read over \a connection.
    static CaptureAccess check(const XcbConnection& connection);
    /// What an untrusted client is told.
    static QString untrustedAdvice();
};

} // namespace lumbra
