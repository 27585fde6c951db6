#pragma once

#include <QSize>

namespace lumbra {

/// The size a capture delivers its pictures at, for every backend alike.
class OutputSize final {
public:
    /// The size that fits inside \a wanted with the aspect of \a source, never larger than
    /// \a source; \a source itself when \a wanted is empty.
    static QSize fit(QSize source, QSize wanted);
};

} // namespace lumbra
