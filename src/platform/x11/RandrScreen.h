#pragma once

#include "platform/x11/RandrState.h"
#include "platform/x11/ScreenExtent.h"

#include <cstdint>
#include <memory>

#include <QRect>
#include <QSize>

namespace lumbra {

class XcbConnection;

/// The RandR 1.5 requests this backend makes on the root window of one connection.
class RandrScreen final {
public:
    /// Nothing when the server lacks RandR 1.5.
    static std::unique_ptr<RandrScreen> attach(XcbConnection& connection);

    RandrScreen(const RandrScreen&) = delete;
    RandrScreen& operator=(const RandrScreen&) = delete;

    RandrState state();

    /// The screen as last reported; current after state().
    ScreenExtent extent() const { return {m_pixels, m_millimetres}; }

    /// Sets the framebuffer to \a size with the density of \a density (the screen's own when
    /// that is empty, 96 dpi when neither has a physical size). Returning to the size of
    /// \a density gives back its exact millimetres.
    bool setScreenSize(QSize size, const ScreenExtent& density);

    /// Adds a monitor without outputs. The X server (21.1) refuses a name that a monitor has already.
    bool setMonitor(std::uint32_t atom, const QRect& geometry, std::uint32_t widthMM, std::uint32_t heightMM);
    bool deleteMonitor(std::uint32_t atom);

    /// Reads what the server sent; true when the screen changed size since the last call.
    bool takeScreenChanges();

    int fileDescriptor() const;

private:
    RandrScreen(XcbConnection& connection, std::uint8_t firstEvent);
    void absorb(bool readSocket);

    XcbConnection& m_connection;
    std::uint8_t m_firstEvent;
    QSize m_pixels;
    QSize m_millimetres;
    bool m_screenChanged = false;
};

} // namespace lumbra
