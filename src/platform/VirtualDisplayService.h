#pragma once

#include "platform/DisplayDescriptor.h"

#include <cstdint>
#include <memory>

namespace lumbra {

/// A live virtual display. It exists exactly as long as this object: destroying it removes
/// the display from the system.
class VirtualDisplayHandle {
public:
    virtual ~VirtualDisplayHandle() = default;

    /// The 32-bit number by which every other display interface knows this display;
    /// unique while the display exists.
    virtual std::uint32_t displayID() const = 0;

    /// Gives the display its modes; false when they were not accepted.
    virtual bool applySettings(const DisplaySettings& settings) = 0;
};

/// Creates virtual displays on the running display server.
class VirtualDisplayService {
public:
    virtual ~VirtualDisplayService() = default;

    /// A new live display described by \a descriptor, or nullptr when the server refuses it.
    /// A refusal leaves nothing behind.
    virtual std::unique_ptr<VirtualDisplayHandle> createDisplay(const DisplayDescriptor& descriptor) = 0;
};

} // namespace lumbra
