#pragma once

#include "model/Result.h"
#include "platform/DisplayDescriptor.h"
#include "platform/ProcessIdentity.h"
#include "platform/VirtualDisplayService.h"
#include "platform/sway/SwayOutput.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QRect>
#include <QString>

namespace lumbra {

class MonitorPlaces;
class SwayDisplayRegistry;
class SwayIpc;
class SwayOutputRecords;

/// Lumbra's displays on sway, each a headless output that sway made on request (create_output) and
/// removes on request (unplug), published in the records so that a crash leaves nothing for good.
/// Shared by the service and its handles, so that either may go first; used on the main thread.
class SwayOutputBackend final {
public:
    /// The largest side of a display, in pixels: sway's software renderer holds a whole picture of
    /// the output in memory.
    static constexpr std::uint32_t largestSide = 16384;

    /// Over \a ipc to the sway process \a compositor. \a places (may be null: not kept) has where
    /// the user put each display.
    SwayOutputBackend(std::unique_ptr<SwayIpc> ipc, ProcessIdentity compositor,
                      std::shared_ptr<SwayDisplayRegistry> registry,
                      std::unique_ptr<SwayOutputRecords> records, std::unique_ptr<MonitorPlaces> places);
    ~SwayOutputBackend();

    SwayOutputBackend(const SwayOutputBackend&) = delete;
    SwayOutputBackend& operator=(const SwayOutputBackend&) = delete;

    /// The number of a new display of the descriptor's size at 60 Hz, to the right of the others
    /// or where the user last put it; or why it cannot be made, which leaves no output behind.
    Result<std::uint32_t, DisplayRefusal> create(const DisplayDescriptor& descriptor);
    /// Gives display \a id the size and rate of the first mode, on the same output. False when
    /// sway does not take it; the display keeps its mode then.
    bool apply(std::uint32_t id, const DisplaySettings& settings);
    /// Unplugs display \a id's output, remembering where the user had put it.
    void release(std::uint32_t id);
    /// Unplugs every display; later calls refuse.
    void releaseAll();
    /// \a onLost runs, on a later turn, once display \a id's output is gone without Lumbra asking
    /// (another client unplugged it, sway ended). The display is released by then.
    void setOnLost(std::uint32_t id, std::function<void()> onLost);

    /// The output of display \a id ("HEADLESS-2"); empty when it is not held.
    QString outputName(std::uint32_t id) const;
    /// Where sway's layout has display \a id now; one round trip.
    std::optional<QRect> geometry(std::uint32_t id) const;

    /// Reads the outputs again after sway said they changed: ours that went are lost, and where
    /// the user moved ours is remembered.
    void outputsChanged();
    /// The IPC is gone for good (sway ended): every display is lost.
    void compositorGone();
    /// Unplugs the outputs that this user's runs which no longer run made on this compositor, as
    /// the records tell.
    void sweep();

private:
    struct Held {
        QString output;
        QString placeKey;
        std::function<void()> onLost;
    };

    /// The output sway made for the last create_output: the one \a after lists that \a before did not.
    static QString newOutput(const std::vector<SwayOutput>& before, const std::vector<SwayOutput>& after);
    /// Sets \a output's mode to \a width x \a height at \a rate and checks that sway took it.
    Result<Done> setMode(const QString& output, std::uint32_t width, std::uint32_t height, double rate);
    void unplug(const QString& output);
    /// Remembers or forgets \a held's place as \a outputs show it.
    void notePlace(const Held& held, const std::vector<SwayOutput>& outputs);
    void lose(std::uint32_t id);

    /// What posts the onLost calls; Qt drops those left when it goes.
    const std::unique_ptr<QObject> m_context = std::make_unique<QObject>();
    std::unique_ptr<SwayIpc> m_ipc;
    const ProcessIdentity m_compositor;
    const std::shared_ptr<SwayDisplayRegistry> m_registry;
    const std::unique_ptr<SwayOutputRecords> m_records;
    const std::unique_ptr<MonitorPlaces> m_places;
    std::map<std::uint32_t, Held> m_held;
    bool m_ended = false;
};

} // namespace lumbra
