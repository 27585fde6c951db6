#pragma once

#include "platform/VirtualDisplayService.h"

#include <memory>

namespace lumbra {

class X11MonitorBackend;

/// Virtual displays on an X server: a spare output switched on where one is free and allowed, else
/// a RandR 1.5 monitor without outputs.
class X11VirtualDisplayService final : public VirtualDisplayService {
public:
    /// Connects to the X server named by \a displayName (nullptr: $DISPLAY) with a connection of
    /// its own, and deletes the monitors that crashed runs left behind. nullptr when there is no
    /// server or it lacks RandR 1.5.
    static std::unique_ptr<X11VirtualDisplayService> connect(const char* displayName = nullptr);

    /// Ends every monitor still held; handles that outlive the service stay safe to use and release.
    ~X11VirtualDisplayService() override;

    X11VirtualDisplayService(const X11VirtualDisplayService&) = delete;
    X11VirtualDisplayService& operator=(const X11VirtualDisplayService&) = delete;

    Created createDisplay(const DisplayDescriptor& descriptor) override;
    bool offersSpareOutputs() const override { return true; }
    void setUsesSpareOutputs(bool uses) override;
    QSize largestScreen() const override;

private:
    explicit X11VirtualDisplayService(std::shared_ptr<X11MonitorBackend> backend);

    const std::shared_ptr<X11MonitorBackend> m_backend;
};

} // namespace lumbra
