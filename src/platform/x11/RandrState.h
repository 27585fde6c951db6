#pragma once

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
    };

    QSize screenSize;
    QSize minimumSize;
    QSize maximumSize;
    std::vector<Monitor> monitors; ///< every monitor, active or not
    std::vector<QString> outputNames;
    std::vector<QRect> crtcAreas; ///< the areas of the CRTCs that show something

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
