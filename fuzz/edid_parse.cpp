// The bytes as an EDID read from a monitor's output.
#include "FuzzCheck.h"
#include "platform/Edid.h"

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
    // Extension blocks only ever give the preferred mode, so the base block alone reads the same otherwise.
    auto baseOnly = Edid::parse(bytes.left(Edid::blockSize));
    auto withoutMode = *info;
    lumbra::fuzz::check(baseOnly.has_value(), "the base block alone parses");
    baseOnly->preferredMode.reset();
    withoutMode.preferredMode.reset();
    lumbra::fuzz::check(*baseOnly == withoutMode,
                        "bytes after the base block give at most the preferred mode");
    if (static_cast<std::uint8_t>(bytes[24]) & 0x02)
        lumbra::fuzz::check(Edid::parse(bytes.left(Edid::blockSize)) == info,
                            "with a native base timing, bytes after the base block are ignored");
    return 0;
}
