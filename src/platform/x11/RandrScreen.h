#pragma once

#include "platform/x11/RandrState.h"
#include "platform/x11/ScreenExtent.h"

#include <cstdint>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QPoint>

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
    /// Where the monitor named \a atom lies now (one request); nothing when no active monitor has
    /// that name.
    std::optional<QRect> monitorGeometry(std::uint32_t atom);

    /// The screen as last reported; current after state().
    ScreenExtent extent() const { return {m_pixels, m_millimetres}; }

    /// Sets the framebuffer to \a size with the density of \a density (the screen's own when
    /// that is empty, 96 dpi when neither has a physical size). Returning to the size of
    /// \a density gives back its exact millimetres.
    bool setScreenSize(QSize size, const ScreenExtent& density);

    /// Adds a monitor, without outputs or listing \a output. The X server (21.1) refuses a name that
    /// a monitor or an output has already; a monitor listing an output takes the place of the
    /// output's automatic one.
    bool setMonitor(std::uint32_t atom, const QRect& geometry, std::uint32_t widthMM, std::uint32_t heightMM,
                    std::uint32_t output = 0, bool primary = false);
    bool deleteMonitor(std::uint32_t atom);

    /// A new mode of that name and timings; nothing when the server refuses it (also for a name
    /// a mode has already).
    std::optional<std::uint32_t> createMode(const QString& name, const ModeTimings& timings);
    bool destroyMode(std::uint32_t mode);
    bool addOutputMode(std::uint32_t output, std::uint32_t mode);
    bool deleteOutputMode(std::uint32_t output, std::uint32_t mode);
    /// Shows \a mode on \a crtc at \a position, driving \a output; mode and output 0 switch it off.
    bool setCrtc(std::uint32_t crtc, QPoint position, std::uint32_t mode, std::uint32_t output);

    /// An output property of 8-bit integers (an EDID): nothing when the output has none.
    std::optional<QByteArray> outputProperty(std::uint32_t output, std::uint32_t property);
    bool setOutputProperty(std::uint32_t output, std::uint32_t property, const QByteArray& bytes);
    bool deleteOutputProperty(std::uint32_t output, std::uint32_t property);

    /// Reads what the server sent; true when the screen changed size since the last call.
    bool takeScreenChanges();
    /// True when a change was read from the socket with a reply, so that the socket will not say so.
    bool changeWaiting() const { return m_screenChanged; }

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
