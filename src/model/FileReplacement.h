#pragma once

#include "model/Result.h"

#include <QByteArray>
#include <QString>

namespace lumbra {

/// A file's contents replaced whole or not at all: written beside it, then renamed over it, so a
/// reader sees the old file or the new one, never a part. The folder must exist.
class FileReplacement final {
public:
    /// Makes \a contents the file at \a path; why not (the system's words) when it cannot, the
    /// old file left as it was and no partial file left beside it.
    static Result<Done> write(const QString& path, const QByteArray& contents);
};

} // namespace lumbra
