// The bytes as the endpoint another start published for the running instance: whatever is
// accepted must be a clean absolute path that fits a local socket's address.
#include "FuzzCheck.h"
#include "platform/PublishedEndpoint.h"

#include <cstddef>
#include <cstdint>

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using lumbra::PublishedEndpoint;

    const auto bytes = QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto path = PublishedEndpoint::accept(bytes);
    if (!path)
        return 0;
    lumbra::fuzz::check(path->toUtf8().size() <= PublishedEndpoint::maximumSize,
                        "the path fits a socket address");
    lumbra::fuzz::check(path->startsWith(u'/') && QDir::cleanPath(*path) == *path,
                        "the path is absolute and clean");
    lumbra::fuzz::check(!path->contains(QChar(0)), "the path holds no NUL");
    return 0;
}
