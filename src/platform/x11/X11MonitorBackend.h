#pragma once

#include "platform/DisplayDescriptor.h"
#include "platform/VirtualDisplayService.h"
#include "platform/x11/MonitorRecord.h"
#include "platform/x11/ProcessIdentity.h"
#include "platform/x11/ScreenExtent.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>

class QSocketNotifier;

namespace lumbra {

class MonitorRegistry;
class OutputMark;
class RandrScreen;
class XcbConnection;
struct RandrState;
struct SpareOutput;

/// The monitors one service holds on one X server, and everything done to them: shared by the
/// service and its handles so that either may go first.
class X11MonitorBackend final : public std::enable_shared_from_this<X11MonitorBackend> {
public:
    /// Nothing when there is no X server or it lacks RandR 1.5. Sweeps the monitors of crashed runs.
    static std::shared_ptr<X11MonitorBackend> connect(const char* displayName);
    ~X11MonitorBackend();

    X11MonitorBackend(const X11MonitorBackend&) = delete;
    X11MonitorBackend& operator=(const X11MonitorBackend&) = delete;

    /// The new display's ID, or nothing when it was refused. On a spare output the ID is the atom
    /// of the output's name (which Qt and RRGetMonitors give the output's screen), else the atom of
    /// the monitor's X name.
    std::optional<std::uint32_t> create(const DisplayDescriptor& descriptor);
    /// Why the last create() that gave nothing did.
    DisplayRefusal lastRefusal() const { return m_lastRefusal; }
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
    /// The X name of \a id's monitor: its output's name on a spare output.
    QString serverName(std::uint32_t id) const;
    /// Where the server has \a id's monitor now, which follows a user who moved its output.
    std::optional<QRect> geometry(std::uint32_t id);

private:
    struct HeldMonitor {
        std::uint32_t atom = 0;
        QString name;
        DisplayDescriptor descriptor;
        QRect geometry;
        std::uint32_t widthMM = 0;
        std::uint32_t heightMM = 0;
        double refreshRate = 0;
        QByteArray edid;
        std::optional<OutputUse> output;
        int outputRepairs = 0;   ///< times its output was found changed by someone else and set again
        bool outputLost = false; ///< someone else kept changing its output: it is theirs now
        std::function<void()> onLost;
    };

    struct ModeChoice {
        std::uint32_t mode = 0;
        bool created = false;
        bool added = false;
    };

    X11MonitorBackend(std::unique_ptr<XcbConnection> connection, std::unique_ptr<RandrScreen> randr,
                      std::unique_ptr<MonitorRegistry> registry, std::unique_ptr<OutputMark> marks);

    std::optional<std::uint32_t> createOnOutput(const RandrState& state,
                                                const std::vector<MonitorRecord>& records,
                                                const SpareOutput& spare, HeldMonitor monitor);
    bool applyOnOutput(HeldMonitor& monitor, const DisplayMode& mode, QByteArray edid);
    std::optional<ModeChoice> modeOn(const RandrState& state, std::uint32_t output, QSize size,
                                     double refresh);
    void dropMode(std::uint32_t output, std::uint32_t mode, bool created, bool added);
    void putBack(const RandrState& state, const MonitorRecord& record);

    HeldMonitor* held(std::uint32_t id);
    const HeldMonitor* held(std::uint32_t id) const;
    MonitorRecord recordOf(const HeldMonitor& monitor) const;
    bool isOurs(const MonitorRecord& record, std::uint32_t id) const;
    bool publish(std::vector<MonitorRecord> records, const HeldMonitor& monitor) const;
    bool enlargeFor(const RandrState& state, const QRect& geometry);
    std::optional<ScreenExtent> originalScreen(const std::vector<MonitorRecord>& records) const;
    void shrinkScreen(const std::optional<ScreenExtent>& floor);
    void sweep();
    void releaseHeld(std::vector<HeldMonitor> monitors);

    void watchScreen();
    void onScreenEvents();
    void repairScreen();
    /// Leaves the output of \a monitor to whoever keeps changing it, and says the display is lost.
    void loseOutput(HeldMonitor& monitor);

    std::unique_ptr<XcbConnection> m_connection;
    std::unique_ptr<RandrScreen> m_randr;
    std::unique_ptr<MonitorRegistry> m_registry;
    std::unique_ptr<OutputMark> m_marks; ///< on the spare outputs displays take, for later runs
    const ProcessIdentity m_self;
    std::vector<HeldMonitor> m_monitors;
    bool m_usesSpareOutputs = true;
    std::uint32_t m_edidAtom = 0;
    DisplayRefusal m_lastRefusal = DisplayRefusal::Refused;
    QSize m_largestScreen; ///< as the server gave it at the last refusal for room
    /// The screen from before Lumbra's monitors, while this backend holds any. Every size set is
    /// given its density, so the screen gets back its exact millimetres when it returns to it.
    std::optional<ScreenExtent> m_screenBefore;

    std::chrono::steady_clock::time_point m_lastRepair;
    bool m_repairQueued = false;
    /// Another program kept switching an output of ours off: a desktop's display daemon that would do
    /// the same to any other, so displays made from then on are monitors.
    bool m_outputTakenAway = false;
    // Last, so that it is gone before the connection whose socket it watches.
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace lumbra
