/*
 * Probes read access by fetching one root pixel and waiting for the answer: a reply grants access,
 * an error on a live connection refuses it with advice for the user.
 */
#include "platform/x11/ScreenReadAccess.h"

#include "model/LogCategories.h"
#include "platform/x11/XcbConnection.h"

#include <QDebug>

namespace lumbra {

CaptureAccess ScreenReadAccess::check(const XcbConnection& connection)
{
    xcb_connection_t* c = connection.get();
    xcb_generic_error_t* raw = nullptr;
    // The plane mask ~0u asks for all planes; the 1x1 area at 0,0 keeps the reply tiny.
    const XcbReply<xcb_get_image_reply_t> image(xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, connection.root(), 0, 0, 1, 1, ~0u), &raw));
    // XCB leaves freeing the error to its caller; it stays null when a reply came.
    const XcbReply<xcb_generic_error_t> error(raw);
    if (image)
        return {};
    // A lost connection is no refusal; the services find that out for themselves.
    if (!connection.isAlive())
        return {};
    qCInfo(lcX11).nospace() << "the X server refuses to let this client read the screen (error "
                            << (error ? error->error_code : 0) << "); it is most likely untrusted";
    return CaptureAccess::refused(untrustedAdvice());
}

QString ScreenReadAccess::untrustedAdvice()
{
    return tr("The X server does not let Lumbra read the screen, as it treats a program connected with "
              "“ssh -X”. Connect with “ssh -Y” instead (or set “ForwardX11Trusted yes” in your SSH "
              "configuration), then start Lumbra again.");
}

} // namespace lumbra
