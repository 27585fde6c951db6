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

    /// The abstract socket names this user's endpoints may have instead of a path: this prefix,
    /// "@lumbra-<uid>-", and abstractDigestSize lower-case hexadecimal digits.
    static QString abstractPrefix();
    static constexpr qsizetype abstractDigestSize = 16;

    /// \a bytes as a path when they are well-formed UTF-8, at most maximumSize bytes, absolute and
    /// already clean (no "." or ".." steps, no doubled slashes), and name a local socket that this
    /// user owns; or when they are an abstract name of this user's (whose listener the connecting
    /// side checks, as nothing else can be). Nothing otherwise.
    static std::optional<QString> accept(QByteArrayView bytes);
    /// For \a bytes that accept() refuses: the user they show to own the endpoint, when that is
    /// another user. A path names a socket of that user's, or lies in a folder of that user's
    /// which this one cannot enter (a runtime folder is so); an abstract name of the program's
    /// form has a listener of that user's. Nothing otherwise.
    static std::optional<unsigned> otherOwner(QByteArrayView bytes);
};

} // namespace lumbra
