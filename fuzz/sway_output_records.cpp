// The bytes as the record of sway outputs in the runtime folder holds them (another process, or
// anything else, wrote it): whatever decodes must encode and decode to the same records.
#include "FuzzCheck.h"
#include "platform/sway/SwayOutputRecords.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace lumbra;

    const QByteArray json(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::vector<SwayOutputRecord> records = SwayOutputRecords::decode(json);
    fuzz::check(records.size() <= SwayOutputRecords::maxRecords, "no more records than the bound");
    fuzz::check(SwayOutputRecords::decode(SwayOutputRecords::encode(records)) == records,
                "the records survive encoding and decoding");
    return 0;
}
