// The bytes as the monitor list another Lumbra process published on the root window: whatever
// decodes must encode and decode to the same records.
#include "FuzzCheck.h"
#include "platform/x11/MonitorRecordCodec.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace lumbra;

    const QByteArray json(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto records = MonitorRecordCodec::decode(json);
    if (!records)
        return 0;
    const QByteArray encoded = MonitorRecordCodec::encode(*records);
    fuzz::check(encoded.size() <= MonitorRecordCodec::maxBytes, "an encoded list stays within the bound");
    fuzz::check(MonitorRecordCodec::decode(encoded) == records, "the records survive encoding and decoding");
    return 0;
}
