/*
 * Builds the ApplyMonitorsConfig arguments in two passes. First a list of corners, parallel to the
 * state's logical monitors, takes the moves and is measured for its top-left; then each logical
 * monitor is written out with its corner from that list.
 */
#include "platform/gnome/MonitorsConfigRequest.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace lumbra {

GVariant* MonitorsConfigRequest::moving(const MutterDisplayState& state, const std::vector<Move>& moves)
{
    std::vector<QPoint> places;
    places.reserve(state.logicalMonitors.size());
    for (const MutterLogicalMonitor& logical : state.logicalMonitors)
        places.emplace_back(logical.x, logical.y);
    for (const Move& move : moves) {
        const MutterLogicalMonitor* moved = state.logicalMonitorOf(move.key);
        if (!moved)
            return nullptr;
        // The pointer's distance from the start of the vector is the index into the parallel list.
        // A second move for the same logical monitor overwrites the first.
        places[static_cast<std::size_t>(moved - state.logicalMonitors.data())] = move.to;
    }
    // With corners (0,0) and (1920,0) and the first moved to (1920,1080), left becomes 1920 and
    // top 0, so the two are sent as (0,1080) and (0,0).
    int left = INT_MAX;
    int top = INT_MAX;
    for (const QPoint& place : places) {
        left = std::min(left, place.x());
        top = std::min(top, place.y());
    }

    GVariantBuilder logicals;
    g_variant_builder_init(&logicals, G_VARIANT_TYPE("a(iiduba(ssa{sv}))"));
    for (std::size_t i = 0; i < state.logicalMonitors.size(); ++i) {
        const MutterLogicalMonitor& logical = state.logicalMonitors[i];
        GVariantBuilder monitors;
        g_variant_builder_init(&monitors, G_VARIANT_TYPE("a(ssa{sv})"));
        for (const MutterMonitorKey& monitorKey : logical.monitors) {
            const MutterMonitor* monitor = state.monitor(monitorKey);
            const MutterMonitorMode* mode = monitor ? monitor->currentMode() : nullptr;
            if (!mode) {
                // Both builders are unfinished here and own what was added to them, so each is
                // cleared before leaving.
                g_variant_builder_clear(&monitors);
                g_variant_builder_clear(&logicals);
                return nullptr;
            }
            g_variant_builder_add(&monitors, "(ss@a{sv})", monitorKey.connector.toUtf8().constData(),
                                  mode->id.toUtf8().constData(),
                                  g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0));
        }
        g_variant_builder_add(&logicals, "(iidub@a(ssa{sv}))", places[i].x() - left, places[i].y() - top,
                              logical.scale, logical.transform, static_cast<gboolean>(logical.primary),
                              g_variant_builder_end(&monitors));
    }
    return g_variant_new("(uu@a(iiduba(ssa{sv}))@a{sv})", state.serial, temporaryMethod,
                         g_variant_builder_end(&logicals),
                         g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0));
}

} // namespace lumbra
