// The bytes as the endpoint another start published for the running instance: whatever is
// accepted must be a clean absolute path that fits a local socket's address, or an abstract name
// of this user's form; and what is accepted is never told as another user's.
#include "FuzzCheck.h"
#include "platform/PublishedEndpoint.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using lumbra::PublishedEndpoint;

    const auto bytes = QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto path = PublishedEndpoint::accept(bytes);
    const auto otherOwner = PublishedEndpoint::otherOwner(bytes);
    if (!path)
        return 0;
    lumbra::fuzz::check(!otherOwner, "an accepted endpoint is this user's");
    lumbra::fuzz::check(path->toUtf8().size() <= PublishedEndpoint::maximumSize,
                        "the path fits a socket address");
    lumbra::fuzz::check(!path->contains(QChar(0)), "the path holds no NUL");
    const QString prefix = PublishedEndpoint::abstractPrefix();
    if (path->startsWith(u'@')) {
        lumbra::fuzz::check(
            path->startsWith(prefix) &&
                path->size() == prefix.size() + PublishedEndpoint::abstractDigestSize &&
                std::all_of(path->begin() + prefix.size(), path->end(),
                            [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); }),
            "an abstract name is of this user's form");
        return 0;
    }
    lumbra::fuzz::check(path->startsWith(u'/') && QDir::cleanPath(*path) == *path,
                        "the path is absolute and clean");
    return 0;
}
