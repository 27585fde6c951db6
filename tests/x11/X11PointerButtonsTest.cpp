#include "platform/x11/X11PointerButtons.h"

#include "platform/x11/XcbConnection.h"

#include "X11Session.h"

#include <cstdlib>

#include <xcb/xtest.h>

#include <gtest/gtest.h>

using namespace lumbra;

namespace {

/// Presses and releases the first pointer button through XTest, as the pointing device would.
void fakeButton(const XcbConnection& connection, bool press)
{
    xcb_test_fake_input(connection.get(), press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME,
                        XCB_NONE, 0, 0, 0);
    // A round trip, so the press has reached the server before anyone asks.
    std::free(xcb_get_input_focus_reply(connection.get(), xcb_get_input_focus(connection.get()), nullptr));
}

TEST(X11PointerButtons, SeesTheLeftButtonAsTheServerDoes)
{
    LUMBRA_REQUIRE_X11_SESSION();
    const auto buttons = X11PointerButtons::connect();
    ASSERT_NE(buttons, nullptr);
    const auto presser = XcbConnection::open(nullptr);
    ASSERT_NE(presser, nullptr);
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(presser->get(), &xcb_test_id);
    ASSERT_TRUE(xtest && xtest->present);

    EXPECT_FALSE(buttons->leftButtonDown());
    fakeButton(*presser, true);
    EXPECT_TRUE(buttons->leftButtonDown());
    fakeButton(*presser, false);
    EXPECT_FALSE(buttons->leftButtonDown());
}

} // namespace
