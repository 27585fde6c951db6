#pragma once

#include <cstdlib>
#include <memory>

namespace lumbra {

/// Frees what xcb hands out with malloc: replies, errors and events.
struct XcbFree {
    void operator()(void* p) const noexcept { std::free(p); }
};

/// Owns one xcb reply (or error, or event).
template <typename T> using XcbReply = std::unique_ptr<T, XcbFree>;

} // namespace lumbra
