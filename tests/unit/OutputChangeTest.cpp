/*
 * Checks how OutputChange::of() sorts a RandR state by comparing it with the output, CRTC and mode
 * that the display set up itself. Each case builds its state by hand and is held against the same
 * OutputUse, so no X server is needed.
 */
#include "platform/x11/OutputChange.h"

#include <gtest/gtest.h>

namespace lumbra {
namespace {

using Kind = OutputChange::Kind;
using Connection = RandrState::Output::Connection;

// The display drives output 5 on CRTC 10 in mode 77; output 6 may use CRTC 10 and 11.
constexpr std::uint32_t ours = 5, other = 6, ourCrtc = 10, otherCrtc = 11, ourMode = 77, otherMode = 88;

// Both CRTCs are listed as possible for every output, so the cases differ only in the one that
// drives it; 0 stands for none.
RandrState::Output output(std::uint32_t id, std::uint32_t crtc)
{
    return {id, QStringLiteral("OUT-%1").arg(id), Connection::Connected, crtc, {ourCrtc, otherCrtc}, {}};
}

RandrState::Crtc crtc(std::uint32_t id, std::uint32_t mode, std::vector<std::uint32_t> outputs,
                      QRect area = QRect(1920, 0, 1280, 720))
{
    // A CRTC without a mode shows nothing, so its area is empty whatever was passed.
    return {id, mode, mode ? area : QRect(), std::move(outputs)};
}

TEST(OutputChange, TellsWhatAnotherProgramDidToTheOutput)
{
    struct Case {
        const char* what;
        std::vector<RandrState::Output> outputs;
        std::vector<RandrState::Crtc> crtcs;
        Kind expected;
    };
    // A new position, or a second output in the same mode, is no change, since output, CRTC and
    // mode still agree. Mode 88 on CRTC 10 is ModeChanged while output 5 is alone there, but
    // TakenOver once output 6 shares it. SwitchedOff needs the output and its CRTC to be still
    // present and the CRTC idle; if the CRTC drives output 6 instead, or either of them is gone,
    // the result is TakenOver.
    const Case cases[] = {
        {"as the display set it", {output(ours, ourCrtc)}, {crtc(ourCrtc, ourMode, {ours})}, Kind::None},
        {"moved by the user",
         {output(ours, ourCrtc)},
         {crtc(ourCrtc, ourMode, {ours}, QRect(0, 1080, 1280, 720))},
         Kind::None},
        {"shown beside another output in its mode",
         {output(ours, ourCrtc), output(other, ourCrtc)},
         {crtc(ourCrtc, ourMode, {ours, other})},
         Kind::None},
        {"switched off", {output(ours, 0)}, {crtc(ourCrtc, 0, {})}, Kind::SwitchedOff},
        {"given another mode",
         {output(ours, ourCrtc)},
         {crtc(ourCrtc, otherMode, {ours})},
         Kind::ModeChanged},
        {"moved to another CRTC in its mode",
         {output(ours, otherCrtc)},
         {crtc(ourCrtc, 0, {}), crtc(otherCrtc, ourMode, {ours})},
         Kind::TakenOver},
        {"shown beside another output in another mode",
         {output(ours, ourCrtc), output(other, ourCrtc)},
         {crtc(ourCrtc, otherMode, {ours, other})},
         Kind::TakenOver},
        {"its CRTC given to another output",
         {output(ours, 0), output(other, ourCrtc)},
         {crtc(ourCrtc, otherMode, {other})},
         Kind::TakenOver},
        {"the output is gone", {output(other, 0)}, {crtc(ourCrtc, 0, {})}, Kind::TakenOver},
        {"the CRTC is gone", {output(ours, 0)}, {}, Kind::TakenOver},
    };
    OutputUse use;
    use.output = ours;
    use.crtc = ourCrtc;
    use.mode = ourMode;
    for (const Case& c : cases) {
        RandrState state;
        state.outputs = c.outputs;
        state.crtcs = c.crtcs;
        EXPECT_EQ(OutputChange::of(state, use), c.expected) << c.what;
    }
}

} // namespace
} // namespace lumbra
