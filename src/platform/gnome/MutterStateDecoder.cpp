/*
 * Turns the D-Bus variant that describes the monitors into plain values that own their data.
 * decode() checks the type of the whole reply once, then walks its arrays and hands each element
 * to a helper. The helpers unpack by position and check nothing themselves, so they may only run
 * after that check. The property dictionaries are the exception: their values can have any type,
 * so each lookup names the type it expects.
 */
#include "platform/gnome/MutterStateDecoder.h"

#include "platform/gnome/GioPointers.h"

namespace lumbra {

namespace {

// The child must be a string. Its bytes are copied into the QString before the child is released,
// so the result outlives the variant.
QString text(GVariant* tuple, gsize index)
{
    gsize length = 0;
    GVariantPtr child(g_variant_get_child_value(tuple, index));
    const gchar* value = g_variant_get_string(child.get(), &length);
    return QString::fromUtf8(value, static_cast<qsizetype>(length));
}

// The lookup yields null both for a missing key and for a value of another type, so callers need
// only one test. The result is a reference of its own, which the pointer releases.
GVariantPtr property(GVariant* dictionary, const char* key, const char* type)
{
    return GVariantPtr(g_variant_lookup_value(dictionary, key, G_VARIANT_TYPE(type)));
}

bool flag(GVariant* dictionary, const char* key)
{
    const GVariantPtr value = property(dictionary, key, "b");
    return value && g_variant_get_boolean(value.get());
}

// Zero stands for a missing or mistyped property as well as for a stored zero; callers can't tell
// them apart.
int integer(GVariant* dictionary, const char* key)
{
    const GVariantPtr value = property(dictionary, key, "i");
    return value ? g_variant_get_int32(value.get()) : 0;
}

// (ssss)
MutterMonitorKey keyOf(GVariant* names)
{
    return {text(names, 0), text(names, 1), text(names, 2), text(names, 3)};
}

// (siiddada{sv}): id, size, refresh rate, preferred scale, supported scales, properties
MutterMonitorMode modeOf(GVariant* tuple)
{
    MutterMonitorMode mode;
    mode.id = text(tuple, 0);
    GVariantPtr width(g_variant_get_child_value(tuple, 1));
    GVariantPtr height(g_variant_get_child_value(tuple, 2));
    GVariantPtr rate(g_variant_get_child_value(tuple, 3));
    // Index 6 is right: the preferred scale at 4 and the supported scales at 5 are passed over.
    GVariantPtr properties(g_variant_get_child_value(tuple, 6));
    mode.width = g_variant_get_int32(width.get());
    mode.height = g_variant_get_int32(height.get());
    mode.refreshRate = g_variant_get_double(rate.get());
    mode.isCurrent = flag(properties.get(), "is-current");
    mode.isPreferred = flag(properties.get(), "is-preferred");
    return mode;
}

// ((ssss)a(siiddada{sv})a{sv})
MutterMonitor monitorOf(GVariant* tuple)
{
    MutterMonitor monitor;
    GVariantPtr names(g_variant_get_child_value(tuple, 0));
    GVariantPtr modes(g_variant_get_child_value(tuple, 1));
    GVariantPtr properties(g_variant_get_child_value(tuple, 2));
    monitor.key = keyOf(names.get());
    const gsize count = g_variant_n_children(modes.get());
    for (gsize i = 0; i < count; ++i) {
        GVariantPtr mode(g_variant_get_child_value(modes.get(), i));
        monitor.modes.push_back(modeOf(mode.get()));
    }
    if (const GVariantPtr name = property(properties.get(), "display-name", "s"))
        monitor.displayName = QString::fromUtf8(g_variant_get_string(name.get(), nullptr));
    monitor.isBuiltin = flag(properties.get(), "is-builtin");
    monitor.widthMM = integer(properties.get(), "width-mm");
    monitor.heightMM = integer(properties.get(), "height-mm");
    return monitor;
}

// (iiduba(ssss)a{sv}): position, scale, transform, primary, monitors, properties
MutterLogicalMonitor logicalMonitorOf(GVariant* tuple)
{
    MutterLogicalMonitor logical;
    gint32 x = 0;
    gint32 y = 0;
    gdouble scale = 1;
    guint32 transform = 0;
    gboolean primary = FALSE;
    GVariant* monitors = nullptr;
    // The @ makes GLib hand out the array as one variant with a new reference, and the null at the
    // end skips the properties. The targets must have GLib's exact types: a gboolean is as wide as
    // an int, so writing it straight into a bool would overrun it.
    g_variant_get(tuple, "(iidub@a(ssss)@a{sv})", &x, &y, &scale, &transform, &primary, &monitors, nullptr);
    const GVariantPtr held(monitors);
    logical.x = x;
    logical.y = y;
    logical.scale = scale;
    logical.transform = transform;
    logical.primary = primary;
    const gsize count = g_variant_n_children(monitors);
    for (gsize i = 0; i < count; ++i) {
        GVariantPtr names(g_variant_get_child_value(monitors, i));
        logical.monitors.push_back(keyOf(names.get()));
    }
    return logical;
}

} // namespace

std::optional<MutterDisplayState> MutterStateDecoder::decode(GVariant* reply)
{
    // The type covers every nested level, so the unpacking below can't meet an unexpected child.
    // Empty arrays still pass and give empty lists.
    if (!reply || !g_variant_is_of_type(reply, G_VARIANT_TYPE(replyType)))
        return std::nullopt;
    MutterDisplayState state;
    GVariantPtr serial(g_variant_get_child_value(reply, 0));
    GVariantPtr monitors(g_variant_get_child_value(reply, 1));
    GVariantPtr logicalMonitors(g_variant_get_child_value(reply, 2));
    GVariantPtr properties(g_variant_get_child_value(reply, 3));
    state.serial = g_variant_get_uint32(serial.get());
    for (gsize i = 0, n = g_variant_n_children(monitors.get()); i < n; ++i) {
        GVariantPtr monitor(g_variant_get_child_value(monitors.get(), i));
        state.monitors.push_back(monitorOf(monitor.get()));
    }
    for (gsize i = 0, n = g_variant_n_children(logicalMonitors.get()); i < n; ++i) {
        GVariantPtr logical(g_variant_get_child_value(logicalMonitors.get(), i));
        state.logicalMonitors.push_back(logicalMonitorOf(logical.get()));
    }
    // Without the property the layout mode cannot change and is the logical one.
    if (const GVariantPtr mode = property(properties.get(), "layout-mode", "u")) {
        // A value other than Physical leaves the layout mode at its default.
        if (g_variant_get_uint32(mode.get()) ==
            static_cast<std::uint32_t>(MutterDisplayState::LayoutMode::Physical))
            state.layoutMode = MutterDisplayState::LayoutMode::Physical;
    }
    return state;
}

} // namespace lumbra
