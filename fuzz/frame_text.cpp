// The bytes as a preview's saved frame: whatever parses must format and parse to the same frame.
#include "FuzzCheck.h"
#include "preview/FrameText.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using lumbra::FrameText;

    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto frame = FrameText::parse(text);
    if (!frame)
        return 0;
    lumbra::fuzz::check(FrameText::parse(FrameText::format(*frame)) == frame,
                        "a frame survives formatting and parsing");
    return 0;
}
