// The bytes as the saved display list: whatever decodes must encode and decode to the same records.
// As the list another instance saved, joining one display of this run's into it keeps every
// element that was there.
#include "FuzzCheck.h"
#include "model/DisplayConfigCodec.h"
#include "model/DisplayListMerge.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

// JSON has no NaN or infinities and the reader refuses numbers beyond a double's range (1e999),
// so every decoded list should encode; encodeList must refuse exactly the lists that do not.
bool isFinite(const lumbra::DisplayConfig& c)
{
    return std::isfinite(c.refreshRate) && (!c.widthMM || std::isfinite(*c.widthMM)) &&
           (!c.heightMM || std::isfinite(*c.heightMM));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using lumbra::DisplayConfigCodec;
    using lumbra::fuzz::check;

    const QByteArray document(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (const auto elements = DisplayConfigCodec::decodeElements(document)) {
        const lumbra::DisplayConfig own{
            QUuid::createUuid(), QStringLiteral("Own"), 1920, 1080, 60.0, 1, {}, {}, {}, {}};
        const auto joined =
            lumbra::DisplayListMerge::merge(std::nullopt, *DisplayConfigCodec::encodeList({own}), document);
        check(joined.has_value(), "a list that reads element by element can be joined");
        const auto after = DisplayConfigCodec::decodeElements(*joined);
        check(after.has_value() && after->size() == elements->size() + 1, "the join adds the one display");
        for (std::size_t i = 0; i < elements->size(); ++i)
            check((*after)[i].text == (*elements)[i].text, "every element there stays as it was, in order");
    }

    const auto configs = DisplayConfigCodec::decodeList(document);
    if (!configs)
        return 0;

    const bool allFinite = std::all_of(configs->begin(), configs->end(), isFinite);
    const auto encoded = DisplayConfigCodec::encodeList(*configs);
    check(encoded.has_value() == allFinite,
          "encodeList refuses exactly the lists with a value that is not finite");
    if (!encoded)
        return 0;

    const auto again = DisplayConfigCodec::decodeList(*encoded);
    check(again.has_value(), "an encoded list decodes");
    check(*again == *configs, "the records survive encoding and decoding");
    return 0;
}
