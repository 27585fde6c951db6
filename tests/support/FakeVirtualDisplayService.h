#pragma once

#include "platform/VirtualDisplayService.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace lumbra::test {

/// A scriptable virtual-display service: records what it is given, refuses on request and
/// knows which of its displays are still live.
class FakeVirtualDisplayService final : public VirtualDisplayService {
public:
    struct State {
        std::vector<DisplayDescriptor> created;               // every accepted descriptor, in order
        std::vector<DisplaySettings> applied;                 // every settings call, in order
        std::vector<std::uint32_t> live;                      // ids of displays not yet released
        std::function<bool(const DisplayDescriptor&)> refuse; // true: refuse the display
        DisplayRefusal refusal = DisplayRefusal::NoRoom;      // the reason a refusal gives
        QSize largestScreen;                                  // what a refusal for room tells
        bool offersSpareOutputs = false;
        std::vector<bool> spareOutputChoices;                  // every setUsesSpareOutputs() call, in order
        DisplayKind kindOfNew = DisplayKind::Monitor;          // the kind every new display is of
        bool outputSizeIsDrivers = false;                      // what every display says of its size
        std::map<std::uint32_t, std::function<void()>> onLost; // each live display's loss callback
        DisplayLoss lossReason = DisplayLoss::TakenAway;       // what every display's loss is
        std::function<void()> whileCreating; // runs inside createDisplay, as a loop served by its wait
        std::function<bool(const DisplaySettings&)> rejectSettings;
        std::map<std::uint32_t, QString> serverNames; // by id; none: the display has no name
        std::map<std::uint32_t, QRect> geometries;    // by id; none: where it lies is not known
        std::uint32_t nextID = 100;
    };

    FakeVirtualDisplayService() : m_state(std::make_shared<State>()) {}

    Created createDisplay(const DisplayDescriptor& descriptor) override;
    QSize largestScreen() const override { return m_state->largestScreen; }
    bool offersSpareOutputs() const override { return m_state->offersSpareOutputs; }
    void setUsesSpareOutputs(bool value) override { m_state->spareOutputChoices.push_back(value); }

    /// Shared with the handles, so a test can look at it after the service is gone.
    std::shared_ptr<State> state() const { return m_state; }

private:
    std::shared_ptr<State> m_state;
};

} // namespace lumbra::test
