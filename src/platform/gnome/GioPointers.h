#pragma once

#include <memory>

#include <glib.h>

namespace lumbra {

struct GVariantUnref {
    void operator()(GVariant* value) const { g_variant_unref(value); }
};
/// A held GVariant reference (a floating one is sunk with g_variant_ref_sink before it is held).
using GVariantPtr = std::unique_ptr<GVariant, GVariantUnref>;

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GMainContextUnref {
    void operator()(GMainContext* context) const { g_main_context_unref(context); }
};
using GMainContextPtr = std::unique_ptr<GMainContext, GMainContextUnref>;

/// Drops a GObject reference; defined where gio is included, so this header needs only glib.
struct GObjectUnref {
    void operator()(void* object) const;
};
template <typename T> using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

} // namespace lumbra
