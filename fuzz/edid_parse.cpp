// The bytes as an EDID read from a monitor's output.
#include "FuzzCheck.h"
#include "display/Edid.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using lumbra::Edid;

    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto info = Edid::parse(bytes);
    if (!info)
        return 0;
    (void)Edid::manufacturerLetters(info->manufacturer);
    // Extension blocks are ignored, so the base block alone reads the same.
    lumbra::fuzz::check(Edid::parse(bytes.left(Edid::blockSize)) == info,
                        "bytes after the base block are ignored");
    return 0;
}
