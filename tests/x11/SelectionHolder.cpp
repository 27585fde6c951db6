// lumbra_x11_selection_holder SELECTION [ENDPOINT]
//
// Takes the selection SELECTION on $DISPLAY from whoever holds it, as any X client may, with a
// window whose _LUMBRA_ENDPOINT property is ENDPOINT when given; prints "ready" and holds it until
// its standard input closes. The tests play a client that is no instance of the program with it.

#include "platform/x11/X11InstanceClaim.h"
#include "platform/x11/XcbConnection.h"

#include <cstdio>
#include <cstring>

#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SELECTION [ENDPOINT]\n", argv[0]);
        return 2;
    }
    const auto connection = lumbra::XcbConnection::open(nullptr);
    if (!connection) {
        std::fprintf(stderr, "no X server\n");
        return 1;
    }
    xcb_connection_t* const c = connection->get();
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, connection->root(), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    if (argc > 2)
        xcb_change_property(
            c, XCB_PROP_MODE_REPLACE, window, connection->intern(lumbra::X11InstanceClaim::endpointProperty),
            connection->intern("UTF8_STRING"), 8, static_cast<std::uint32_t>(std::strlen(argv[2])), argv[2]);
    if (!connection->succeeded(
            xcb_set_selection_owner_checked(c, window, connection->intern(argv[1]), XCB_CURRENT_TIME))) {
        std::fprintf(stderr, "the selection was not taken\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    return 0;
}
