#pragma once

#include "platform/DisplayDescriptor.h"
#include "platform/x11/HeldMonitor.h"
#include "platform/x11/MonitorRecord.h"
#include "platform/x11/OutputMonitor.h"
#include "platform/x11/RandrState.h"
#include "platform/x11/SpareOutputs.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QSize>

namespace lumbra {

class OutputMark;
class RandrScreen;
class ReversibleChange;
class XcbConnection;

/// What a display does to the spare output it drives: the mode of its size made and offered there,
/// the output's EDID replaced by the display's, the output switched on at the display's place with
/// a monitor of the display's own size (OutputMonitor), and all of it put back when the display goes
/// (also a crashed run's, from its record).
class SpareOutputUse final {
public:
    SpareOutputUse(XcbConnection& connection, RandrScreen& randr, std::unique_ptr<OutputMark> marks);
    ~SpareOutputUse();

    SpareOutputUse(const SpareOutputUse&) = delete;
    SpareOutputUse& operator=(const SpareOutputUse&) = delete;

    /// The outputs of \a state a display may take, those displays drove before first.
    std::vector<SpareOutput> available(const RandrState& state);

    /// Makes \a monitor, named already, the display of \a spare: the mode of its size is made ready
    /// there (undone with \a change). False when the output cannot be had.
    bool take(ReversibleChange& change, const SpareOutput& spare, HeldMonitor& monitor);
    /// Marks the output of \a monitor for later runs and shows the display there, \a state being the
    /// server's before; false when the server refuses the mode or the monitor.
    bool switchOn(const RandrState& state, const HeldMonitor& monitor);

    /// Makes ready the mode of \a size at \a refresh on the output of \a updated and sets it there
    /// when it is another one than before (undone with \a change).
    bool retime(ReversibleChange& change, HeldMonitor& updated, QSize size, double refresh);
    /// Shows \a updated where \a before was, in its new mode or place, with its new EDID.
    bool show(const RandrState& state, const HeldMonitor& before, const HeldMonitor& updated);
    /// Lets go of the mode \a before used, once \a after uses another.
    void dropReplacedMode(const OutputUse& before, const OutputUse& after);

    /// Puts the output of \a record back as it was before the display took it, as far as it is
    /// still as the display left it.
    void putBack(const RandrState& state, const MonitorRecord& record);

    /// The rate of a display's first mode, before its settings are applied.
    static constexpr double defaultRefresh = 60;

private:
    struct ModeChoice {
        std::uint32_t mode = 0;
        bool created = false;
        bool added = false;
    };

    std::optional<ModeChoice> modeOn(const RandrState& state, std::uint32_t output, QSize size,
                                     double refresh);
    void dropMode(std::uint32_t output, std::uint32_t mode, bool created, bool added);
    std::uint32_t edidAtom();

    XcbConnection& m_connection;
    RandrScreen& m_randr;
    std::unique_ptr<OutputMark> m_marks; ///< on the spare outputs displays take, for later runs
    std::uint32_t m_edidAtom = 0;
    OutputMonitor m_monitor;
};

} // namespace lumbra
