#pragma once

#include <optional>

#include <QByteArrayView>
#include <QString>

namespace lumbra {

/// Checks an endpoint that another process published through an arbiter, before anything
/// connects to it: whoever can write to the arbiter can write anything there.
class PublishedEndpoint final {
public:
    /// The longest path a local socket can have (sockaddr_un's sun_path without its final NUL).
    static constexpr qsizetype maximumSize = 107;

    PublishedEndpoint() = delete;

    /// \a bytes as a path when they are well-formed UTF-8, at most maximumSize bytes, absolute and
    /// already clean (no "." or ".." steps, no doubled slashes), and name a local socket that this
    /// user owns. Nothing otherwise.
    static std::optional<QString> accept(QByteArrayView bytes);
};

} // namespace lumbra
