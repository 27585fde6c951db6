/*
 * Checks that mutter's reply about its displays becomes the right MutterDisplayState, and that
 * this state tells where a monitor lies. Replies written as GVariant text go through parse() to
 * the decoder, and the result is compared as a whole with a state built by hand, so a text and its
 * builder have to be changed together. The geometry tests leave the decoder out and start from
 * laptopState().
 */
#include "platform/gnome/MutterStateDecoder.h"
#include "platform/gnome/GioPointers.h"

#include <gtest/gtest.h>

#include <ostream>

namespace lumbra {

// GoogleTest finds this through the namespace of its argument when a comparison fails. Inside the
// unnamed namespace below it would not be found, and the message would show raw bytes.
static void PrintTo(const MutterDisplayState& s, std::ostream* os)
{
    *os << "serial " << s.serial << ", " << s.monitors.size() << " monitors:";
    for (const MutterMonitor& m : s.monitors) {
        *os << " " << m.key.connector.toStdString() << " (" << m.displayName.toStdString() << ", "
            << m.widthMM << "x" << m.heightMM << " mm" << (m.isBuiltin ? ", built in" : "") << ")";
        // A star marks the current mode and a plus the preferred one, so the laptop's first mode
        // prints as 2880x1800@90*+.
        for (const MutterMonitorMode& mode : m.modes)
            *os << " " << mode.width << "x" << mode.height << "@" << mode.refreshRate
                << (mode.isCurrent ? "*" : "") << (mode.isPreferred ? "+" : "");
    }
    *os << "; " << s.logicalMonitors.size() << " logical:";
    for (const MutterLogicalMonitor& l : s.logicalMonitors)
        *os << " (" << l.x << "," << l.y << " x" << l.scale << " t" << l.transform
            << (l.primary ? " primary" : "") << " " << l.monitors.size() << " monitors)";
    *os << (s.layoutMode == MutterDisplayState::LayoutMode::Physical ? " physical" : " logical");
}

namespace {

GVariantPtr parse(const char* text)
{
    GError* error = nullptr;
    // No type is passed, so the text has to settle all types itself. That is why empty arrays and
    // dictionaries in the texts carry theirs, as in @a{sv} {}.
    GVariant* value = g_variant_parse(nullptr, text, nullptr, nullptr, &error);
    if (error) {
        // The failure has to be recorded here. The decoder refuses null as well, so in
        // RefusesRepliesOfAnotherShape a mistyped text would otherwise pass for a proper refusal.
        ADD_FAILURE() << "unreadable test text: " << error->message;
        g_error_free(error);
        return nullptr;
    }
    return GVariantPtr(g_variant_ref_sink(value));
}

// The four texts stand in the order of the (ssss) tuple of the replies. The same key names a
// monitor in the list of monitors and inside a logical monitor, which is how the two are matched.
const MutterMonitorKey sessionMonitor{"Meta-0", "MetaVendor", "MetaVirtualMonitor", "0x00"};
const MutterMonitorKey virtualMonitor{"Meta-1", "MetaVendor", "Virtual remote monitor", "0x000001"};
const MutterMonitorKey panel{"eDP-1", "BOE", "0x0747", "0x00000000"};
const MutterMonitorKey desk{"DP-2", "DEL", "DELL U2720Q", "ABC123"};

// As mutter 43 answers in the headless test session, with one of Lumbra's monitors beside its own.
constexpr char headless[] =
    "(uint32 3, [(('Meta-0', 'MetaVendor', 'MetaVirtualMonitor', '0x00'), [('1280x720@60.000', 1280, 720, "
    "60.0, 1.0, [1.0], {'is-current': <true>, 'is-preferred': <true>})], {'is-builtin': <false>, "
    "'display-name': <'MetaVendor'>}), (('Meta-1', 'MetaVendor', 'Virtual remote monitor', '0x000001'), "
    "[('1920x1080@60.000', 1920, 1080, 60.0, 1.0, [1.0], {'is-current': <true>, 'is-preferred': <true>})], "
    "{'is-builtin': <false>, 'display-name': <'MetaVendor'>})], [(0, 0, 1.0, uint32 0, true, [('Meta-0', "
    "'MetaVendor', 'MetaVirtualMonitor', '0x00')], @a{sv} {}), (1280, 0, 1.0, uint32 0, false, [('Meta-1', "
    "'MetaVendor', 'Virtual remote monitor', '0x000001')], @a{sv} {})], {'layout-mode': <uint32 2>, "
    "'legacy-ui-scaling-factor': <1>})";

// A laptop at scale 2 turned a quarter, with a desk monitor switched off and properties of
// unexpected types, in the logical layout mode.
constexpr char laptop[] =
    "(uint32 41, [(('eDP-1', 'BOE', '0x0747', '0x00000000'), [('2880x1800@90.000', 2880, 1800, 90.0, 2.0, "
    "[1.0, 2.0], {'is-current': <true>, 'is-preferred': <true>}), ('1920x1200@60.000', 1920, 1200, 60.0, "
    "1.5, "
    "[1.0], @a{sv} {})], {'is-builtin': <true>, 'display-name': <'Built-in display'>, 'width-mm': <302>, "
    "'height-mm': <189>}), (('DP-2', 'DEL', 'DELL U2720Q', 'ABC123'), [('3840x2160@59.997', 3840, 2160, "
    "59.997, 2.0, [1.0, 2.0], {'is-preferred': <true>}), ('2560x1440@59.951', 2560, 1440, 59.951, 1.0, "
    "[1.0], "
    "{'is-current': <'yes'>})], {'is-builtin': <'no'>, 'display-name': <42>, 'width-mm': <uint32 597>})], "
    "[(0, 0, 2.0, uint32 1, true, [('eDP-1', 'BOE', '0x0747', '0x00000000')], @a{sv} {})], "
    "@a{sv} {})";

MutterMonitorMode mode(const char* id, int width, int height, double rate, bool current, bool preferred)
{
    return {QString::fromLatin1(id), width, height, rate, current, preferred};
}

// What the text in headless must decode to. The preferred scale and the supported scales of a mode
// have no place in the state, and the missing millimetres become 0.
MutterDisplayState headlessState()
{
    MutterDisplayState s;
    s.serial = 3;
    s.monitors = {
        {sessionMonitor, {mode("1280x720@60.000", 1280, 720, 60, true, true)}, "MetaVendor", false, 0, 0},
        {virtualMonitor, {mode("1920x1080@60.000", 1920, 1080, 60, true, true)}, "MetaVendor", false, 0, 0},
    };
    s.logicalMonitors = {{0, 0, 1, 0, true, {sessionMonitor}}, {1280, 0, 1, 0, false, {virtualMonitor}}};
    // The reply says layout-mode 2, which stands for Physical.
    s.layoutMode = MutterDisplayState::LayoutMode::Physical;
    return s;
}

MutterDisplayState laptopState()
{
    MutterDisplayState s;
    s.serial = 41;
    // A property of an unexpected type counts as missing. For the desk monitor the text 'no' gives
    // false for built in, and the width sent as uint32 597 gives 0, while the panel's plain 302 is
    // read. The text 'yes' likewise does not make its second mode the current one.
    s.monitors = {
        {panel,
         {mode("2880x1800@90.000", 2880, 1800, 90, true, true),
          mode("1920x1200@60.000", 1920, 1200, 60, false, false)},
         "Built-in display",
         true,
         302,
         189},
        {desk,
         {mode("3840x2160@59.997", 3840, 2160, 59.997, false, true),
          mode("2560x1440@59.951", 2560, 1440, 59.951, false, false)},
         "",
         false,
         0,
         0},
    };
    s.logicalMonitors = {{0, 0, 2, 1, true, {panel}}};
    // This reply has no layout-mode property, and Logical is what the decoder then assumes.
    s.layoutMode = MutterDisplayState::LayoutMode::Logical;
    return s;
}

TEST(MutterStateDecoder, ReadsEveryMonitorAndLogicalMonitor)
{
    struct Case {
        const char* name;
        const char* text;
        MutterDisplayState expected;
    };
    // The last case has neither monitors nor properties. It is still a proper reply and gives a
    // default state, not nullopt.
    const Case cases[] = {
        {"headless session", headless, headlessState()},
        {"laptop", laptop, laptopState()},
        {"no monitors", "(uint32 0, @a((ssss)a(siiddada{sv})a{sv}) [], @a(iiduba(ssss)a{sv}) [], @a{sv} {})",
         MutterDisplayState{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GVariantPtr reply = parse(c.text);
        const std::optional<MutterDisplayState> state = MutterStateDecoder::decode(reply.get());
        ASSERT_TRUE(state);
        EXPECT_EQ(*state, c.expected);
    }
}

TEST(MutterStateDecoder, RefusesRepliesOfAnotherShape)
{
    // All of these parse, but into types other than that of the reply. In the last one a mode is
    // (siidda{sv}) where (siiddada{sv}) is expected, a difference deep inside the first array.
    const char* texts[] = {
        "(uint32 0,)",
        // GetResources, not GetCurrentState.
        "(uint32 1, @a(uxiiiiiuaua{sv}) [], @a(uxiausauaua{sv}) [], @a(uxuudu) [], 8192, 8192)",
        // Modes without their supported scales, as no version of the interface sends them.
        "(uint32 0, [(('A', 'B', 'C', 'D'), [('m', 1, 1, 60.0, 1.0, @a{sv} {})], @a{sv} {})], "
        "@a(iiduba(ssss)a{sv}) [], @a{sv} {})",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const GVariantPtr reply = parse(text);
        EXPECT_FALSE(MutterStateDecoder::decode(reply.get()));
    }
    EXPECT_FALSE(MutterStateDecoder::decode(nullptr));
}

TEST(MutterDisplayState, LogicalGeometryFollowsScaleTransformAndLayoutMode)
{
    struct Case {
        double scale;
        std::uint32_t transform;
        MutterDisplayState::LayoutMode layout;
        QRect expected;
    };
    using Layout = MutterDisplayState::LayoutMode;
    // The panel's current mode is 2880 × 1800. In the logical layout both sides are divided by the
    // scale, so 1.5 gives 1920 × 1200; in the physical one they stay in pixels. The odd transforms
    // 1, 3 and 7 swap the sides in both layouts: scale 2 with transform 1 gives 900 × 1440. The
    // position is never scaled.
    const Case cases[] = {
        {1, 0, Layout::Logical, QRect(100, 50, 2880, 1800)},
        {2, 0, Layout::Logical, QRect(100, 50, 1440, 900)},
        {1.5, 0, Layout::Logical, QRect(100, 50, 1920, 1200)},
        {2, 1, Layout::Logical, QRect(100, 50, 900, 1440)},
        {2, 2, Layout::Logical, QRect(100, 50, 1440, 900)},
        {2, 7, Layout::Logical, QRect(100, 50, 900, 1440)},
        {2, 0, Layout::Physical, QRect(100, 50, 2880, 1800)},
        {2, 3, Layout::Physical, QRect(100, 50, 1800, 2880)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", transform " << c.transform);
        // Each case changes its own copy. The logical monitor holds no size, only the panel's key,
        // through which the size is found in the monitors of the same state.
        MutterDisplayState state = laptopState();
        state.layoutMode = c.layout;
        MutterLogicalMonitor& logical = state.logicalMonitors.front();
        logical.x = 100;
        logical.y = 50;
        logical.scale = c.scale;
        logical.transform = c.transform;
        EXPECT_EQ(state.geometryOf(logical), c.expected);
    }
}

TEST(MutterDisplayState, AMonitorWithoutCurrentModeHasNoGeometry)
{
    const MutterDisplayState state = laptopState();
    // The desk monitor has two modes but neither is current, so there is no size to place, even
    // with a position and a scale given.
    EXPECT_FALSE(state.geometryOf({0, 0, 1, 0, false, {desk}}));
    EXPECT_EQ(state.logicalMonitorOf(desk), nullptr);
    // The pointers are compared, so the answer must point into the state itself and not to a copy.
    // It is good for no longer than the state.
    EXPECT_EQ(state.logicalMonitorOf(panel), &state.logicalMonitors.front());
}

} // namespace
} // namespace lumbra
