#pragma once

#include "platform/DisplayDescriptor.h"
#include "platform/VirtualDisplayService.h"
#include "platform/x11/FramebufferExtent.h"
#include "platform/x11/HeldMonitor.h"
#include "platform/x11/MonitorRecord.h"
#include "platform/x11/OutputChangeWatch.h"
#include "platform/ProcessIdentity.h"
#include "platform/x11/ReversibleChange.h"
#include "platform/x11/SpareOutputUse.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>

namespace lumbra {

class MonitorRegistry;
class OutputMark;
class RandrScreen;
class XcbConnection;
struct RandrState;
struct SpareOutput;

/// The displays one service holds on one X server, made, changed and ended there: shared by the
/// service and its handles so that either may go first. The screen's size, the spare outputs and
/// what other programs do to them are rooms of their own; every change goes through a
/// ReversibleChange.
class X11MonitorBackend final {
public:
    /// Nothing when there is no X server or it lacks RandR 1.5. Sweeps the monitors of crashed runs.
    static std::shared_ptr<X11MonitorBackend> connect(const char* displayName);
    ~X11MonitorBackend();

    X11MonitorBackend(const X11MonitorBackend&) = delete;
    X11MonitorBackend& operator=(const X11MonitorBackend&) = delete;

    /// The new display's ID, or why it was refused: the atom of its monitor's X name, which Qt and
    /// RRGetMonitors give its screen, also on a spare output (whose monitor lists the output).
    Result<std::uint32_t, DisplayRefusal> create(const DisplayDescriptor& descriptor);
    QSize largestScreen() const { return m_largestScreen; }
    bool apply(std::uint32_t id, const DisplaySettings& settings);
    /// Ends the monitor; nothing happens for one that is not held (any more).
    void release(std::uint32_t id);
    /// \a onLost runs (posted) when another program keeps switching off the output of \a id or
    /// changing its mode.
    void setOnLost(std::uint32_t id, std::function<void()> onLost);
    void releaseAll();

    /// Whether create() tries a spare output first (the default).
    void setUsesSpareOutputs(bool uses) { m_usesSpareOutputs = uses; }
    DisplayKind kind(std::uint32_t id) const;
    /// The X name of \a id's monitor.
    QString serverName(std::uint32_t id) const;
    /// Where the server has \a id's monitor now, which follows a user who moved its output.
    std::optional<QRect> geometry(std::uint32_t id);

private:
    X11MonitorBackend(std::unique_ptr<XcbConnection> connection, std::unique_ptr<RandrScreen> randr,
                      std::unique_ptr<MonitorRegistry> registry, std::unique_ptr<OutputMark> marks);

    std::optional<std::uint32_t> createOnOutput(const RandrState& state,
                                                const std::vector<MonitorRecord>& records,
                                                const SpareOutput& spare, HeldMonitor monitor);
    bool applyOnOutput(HeldMonitor& monitor, const DisplayMode& mode, QByteArray edid);
    /// Records \a monitor, grows the screen for it and lets \a show change the server; all of
    /// \a change is kept only when each step went through.
    bool carryOut(ReversibleChange& change, const HeldMonitor& monitor, const std::function<bool()>& show);
    ReversibleChange changeOf(const RandrState& state, std::vector<MonitorRecord> records);

    HeldMonitor* held(std::uint32_t id);
    const HeldMonitor* held(std::uint32_t id) const;
    MonitorRecord recordOf(const HeldMonitor& monitor) const;
    bool isOurs(const MonitorRecord& record, std::uint32_t id) const;
    void sweep();
    void releaseHeld(std::vector<HeldMonitor> monitors);

    std::unique_ptr<XcbConnection> m_connection;
    std::unique_ptr<RandrScreen> m_randr;
    std::unique_ptr<MonitorRegistry> m_registry;
    const ProcessIdentity m_self;
    std::vector<HeldMonitor> m_monitors;
    FramebufferExtent m_framebuffer;
    SpareOutputUse m_outputs;
    bool m_usesSpareOutputs = true;
    QSize m_largestScreen; ///< as the server gave it at the last refusal for room
    // Last, so that it is gone before the monitors it follows and the connection whose socket it watches.
    OutputChangeWatch m_watch;
};

} // namespace lumbra
