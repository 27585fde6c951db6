#pragma once

#include "platform/ModeTimings.h"

#include <cstdint>
#include <vector>

#include <QRect>
#include <QSize>
#include <QString>

namespace lumbra {

/// What RandR reports about the X screen at one moment.
struct RandrState {
    struct Monitor {
        std::uint32_t atom = 0;
        QString name;
        QRect geometry;
        std::uint32_t widthMM = 0;
        std::uint32_t heightMM = 0;
        int outputCount = 0;
        std::vector<std::uint32_t> outputs;
        bool primary = false;
        bool automatic = false; ///< the server's own, for a CRTC no client monitor covers
    };

    /// An output (connector) with what drives it now and what could.
    struct Output {
        enum class Connection { Connected, Disconnected, Unknown };

        std::uint32_t id = 0;
        QString name;
        Connection connection = Connection::Unknown;
        std::uint32_t crtc = 0; ///< 0 when no CRTC drives it
        std::vector<std::uint32_t> possibleCrtcs;
        std::vector<std::uint32_t> modes; ///< the modes it offers, also those added by clients
    };

    struct Mode {
        std::uint32_t id = 0;
        QString name;
        ModeTimings timings;
    };

    struct Crtc {
        std::uint32_t id = 0;
        std::uint32_t mode = 0; ///< 0 when switched off
        QRect area;
        std::vector<std::uint32_t> outputs;
    };

    QSize screenSize;
    QSize minimumSize;
    QSize maximumSize;
    std::vector<Monitor> monitors; ///< every monitor, active or not
    std::vector<QString> outputNames;
    std::vector<QRect> crtcAreas; ///< the areas of the CRTCs that show something
    std::vector<Output> outputs;  ///< in the server's order
    std::vector<Crtc> crtcs;      ///< every CRTC, in the server's order
    std::vector<Mode> modes;      ///< every mode the server knows
    std::uint32_t configTimestamp = 0;
    std::uint32_t primaryOutput = 0; ///< 0 when none is primary

    const Output* output(std::uint32_t id) const
    {
        for (const Output& o : outputs) {
            if (o.id == id)
                return &o;
        }
        return nullptr;
    }

    const Crtc* crtc(std::uint32_t id) const
    {
        for (const Crtc& c : crtcs) {
            if (c.id == id)
                return &c;
        }
        return nullptr;
    }

    const Monitor* monitor(std::uint32_t atom) const
    {
        for (const Monitor& m : monitors) {
            if (m.atom == atom)
                return &m;
        }
        return nullptr;
    }
};

} // namespace lumbra
