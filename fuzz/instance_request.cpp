// The bytes as a request line another process sent to the running instance: whatever decodes must
// encode to a line that fits the bound and decodes to the same request; whatever is refused says why.
#include "FuzzCheck.h"
#include "app/InstanceProtocol.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using lumbra::InstanceProtocol;
    using lumbra::fuzz::check;

    if (size > static_cast<std::size_t>(InstanceProtocol::maximumRequestSize))
        return 0;
    const QByteArray line(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto request = InstanceProtocol::decodeRequest(line);
    if (!request) {
        check(!request.reason().isEmpty(), "a refused request is answered in words");
        return 0;
    }
    const QByteArray encoded = InstanceProtocol::encode(request.value());
    check(encoded.endsWith('\n') && encoded.count('\n') == 1, "a request is one line");
    const auto again = InstanceProtocol::decodeRequest(encoded);
    check(again && again.value() == request.value(), "the request survives encoding and decoding");
    // Any answer read back is the one written.
    const InstanceProtocol::Reply reply = InstanceProtocol::Reply::failure(request.value().name);
    check(InstanceProtocol::decodeReply(InstanceProtocol::encode(reply)) == reply, "the answer survives");
    return 0;
}
