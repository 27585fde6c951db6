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
    const std::vector<MonitorRecord> records = MonitorRecordCodec::decode(json);
    const std::vector<MonitorRecord> again = MonitorRecordCodec::decode(MonitorRecordCodec::encode(records));
    fuzz::check(again == records, "the records survive encoding and decoding");
    return 0;
}
