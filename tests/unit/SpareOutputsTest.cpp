/*
 * Feeds SpareOutputs::in hand-built RandR states and compares the whole returned list, order
 * included. By the expected rows an output is spare when it is on no CRTC, no CRTC names it and
 * one of its possible CRTCs is free, and when it is either disconnected or was driven by a display
 * before. Outputs and CRTCs refer to each other by id, so a row can also make the two sides
 * disagree.
 */
#include "platform/x11/SpareOutputs.h"

#include <gtest/gtest.h>

#include <ostream>

namespace lumbra {

// GoogleTest prints values through this when a comparison fails. It finds the function by
// argument-dependent lookup, so it has to stand in SpareOutput's own namespace and not in the
// unnamed one below.
void PrintTo(const SpareOutput& s, std::ostream* os)
{
    *os << s.name.toStdString() << " (output " << s.output << ", CRTC " << s.crtc << ")";
}

namespace {

using Connection = RandrState::Output::Connection;

// A crtc of 0 means that the output is on none. The order of possible matters: the first free one
// in it is expected.
RandrState::Output output(std::uint32_t id, const char* name, Connection connection, std::uint32_t crtc,
                          std::vector<std::uint32_t> possible)
{
    return {id, QString::fromLatin1(name), connection, crtc, std::move(possible), {}};
}

// Free takes both, mode 0 and no outputs; two rows of the table break one half each.
RandrState::Crtc freeCrtc(std::uint32_t id)
{
    return {id, 0, {}, {}};
}

// The mode only has to differ from 0. With an empty list of outputs the CRTC still counts as
// taken.
RandrState::Crtc crtcShowing(std::uint32_t id, std::vector<std::uint32_t> outputs)
{
    return {id, 77, QRect(0, 0, 1920, 1080), std::move(outputs)};
}

constexpr auto on = Connection::Connected;
constexpr auto off = Connection::Disconnected;
constexpr auto unknown = Connection::Unknown;

TEST(SpareOutputs, ListsDisconnectedOutputsThatAFreeCrtcCanDrive)
{
    struct Case {
        const char* what;
        std::vector<RandrState::Output> outputs;
        std::vector<RandrState::Crtc> crtcs;
        std::vector<SpareOutput> expected;
        // Ids of outputs that a display drove earlier. Their order carries no weight: the last row
        // gives {3, 2} and expects 2 before 3.
        std::vector<std::uint32_t> drivenBefore = {};
    };
    // The output's own order picks the CRTC: with possible {12, 11, 10} and 12 busy the answer is
    // 11, although 10 stands first among the CRTCs. Nothing is reserved, so two ports may both be
    // given CRTC 10. Names play no part in sorting: ids 4, 7, 9 come out as DUMMY10, DUMMY1,
    // DUMMY2.
    const Case cases[] = {
        {"no outputs", {}, {}, {}},
        {"one monitor, one spare port",
         {output(1, "HDMI-1", on, 10, {10, 11}), output(2, "DP-1", off, 0, {10, 11})},
         {crtcShowing(10, {1}), freeCrtc(11)},
         {{2, "DP-1", 11}}},
        {"a connected output that is off is the user's",
         {output(1, "HDMI-1", on, 0, {10})},
         {freeCrtc(10)},
         {}},
        {"a connection the driver cannot tell is not taken",
         {output(1, "VIRTUAL1", unknown, 0, {10})},
         {freeCrtc(10)},
         {}},
        {"switched on by hand while disconnected",
         {output(1, "DP-1", off, 10, {10, 11})},
         {crtcShowing(10, {1}), freeCrtc(11)},
         {}},
        {"named by a CRTC although it names none itself",
         {output(1, "DP-1", off, 0, {10, 11})},
         {crtcShowing(10, {1}), freeCrtc(11)},
         {}},
        {"every possible CRTC shows something",
         {output(1, "HDMI-1", on, 10, {10}), output(2, "DP-1", off, 0, {10})},
         {crtcShowing(10, {1})},
         {}},
        {"a CRTC with a mode but no outputs is not free",
         {output(1, "DP-1", off, 0, {10})},
         {{10, 77, QRect(0, 0, 800, 600), {}}},
         {}},
        {"a CRTC with outputs but no mode is not free",
         {output(1, "DP-1", off, 0, {10}), output(2, "DP-2", off, 0, {10})},
         {{10, 0, {}, {2}}},
         {}},
        {"no possible CRTC", {output(1, "DP-1", off, 0, {})}, {freeCrtc(10)}, {}},
        {"a possible CRTC the server did not list", {output(1, "DP-1", off, 0, {12})}, {freeCrtc(10)}, {}},
        {"the first free one of the possible CRTCs",
         {output(1, "DP-1", off, 0, {12, 11, 10})},
         {freeCrtc(10), freeCrtc(11), crtcShowing(12, {})},
         {{1, "DP-1", 11}}},
        {"two ports sharing the one free CRTC both count",
         {output(2, "DP-1", off, 0, {10}), output(3, "DP-2", off, 0, {10})},
         {freeCrtc(10)},
         {{2, "DP-1", 10}, {3, "DP-2", 10}}},
        {"in the order of the output ids",
         {output(9, "DUMMY2", off, 0, {21}), output(4, "DUMMY10", off, 0, {20}),
          output(7, "DUMMY1", off, 0, {22})},
         {freeCrtc(20), freeCrtc(21), freeCrtc(22)},
         {{4, "DUMMY10", 20}, {7, "DUMMY1", 22}, {9, "DUMMY2", 21}}},
        {"a connected output a display drove before is spare again",
         {output(1, "DUMMY1", on, 0, {10})},
         {freeCrtc(10)},
         {{1, "DUMMY1", 10}},
         {1}},
        {"driven before, but on again: the user's",
         {output(1, "DUMMY1", on, 10, {10, 11})},
         {crtcShowing(10, {1}), freeCrtc(11)},
         {},
         {1}},
        {"driven before, but named by a CRTC",
         {output(1, "DUMMY1", on, 0, {10, 11})},
         {crtcShowing(10, {1}), freeCrtc(11)},
         {},
         {1}},
        {"those driven before first, then the order of the ids",
         {output(1, "DUMMY1", off, 0, {10}), output(2, "DUMMY2", on, 0, {11}),
          output(3, "DUMMY3", unknown, 0, {12}), output(4, "DUMMY4", off, 0, {13})},
         {freeCrtc(10), freeCrtc(11), freeCrtc(12), freeCrtc(13)},
         {{2, "DUMMY2", 11}, {3, "DUMMY3", 12}, {1, "DUMMY1", 10}, {4, "DUMMY4", 13}},
         {3, 2}},
    };
    for (const Case& c : cases) {
        RandrState state;
        state.outputs = c.outputs;
        state.crtcs = c.crtcs;
        EXPECT_EQ(SpareOutputs::in(state, c.drivenBefore), c.expected) << c.what;
    }
}

} // namespace
} // namespace lumbra
