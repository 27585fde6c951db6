#include "platform/pipewire/VideoBufferReader.h"

#include <cstddef>

#include <spa/buffer/buffer.h>
#include <spa/buffer/meta.h>

namespace lumbra {

namespace {

constexpr int bytesPerPixel = 4;

void readDamage(const spa_buffer& buffer, PipeWireFrame& frame)
{
    frame.damage.clear();
    // spa_buffer_find_meta takes a non-const buffer but only reads it.
    const spa_meta* meta = spa_buffer_find_meta(const_cast<spa_buffer*>(&buffer), SPA_META_VideoDamage);
    frame.damageKnown = meta != nullptr && meta->data != nullptr;
    if (!frame.damageKnown)
        return;
    // Kept as the producer gave them: mutter 48 places them in its layout, which only the consumer
    // can take back off (see DamageReading).
    const spa_meta_region* region = nullptr;
    // The list ends at its first empty entry or at the end of the meta.
    spa_meta_for_each(region, meta)
    {
        if (!spa_meta_region_is_valid(region))
            break;
        const QRect rect(region->region.position.x, region->region.position.y,
                         static_cast<int>(region->region.size.width),
                         static_cast<int>(region->region.size.height));
        if (!rect.isEmpty())
            frame.damage.push_back(rect);
    }
}

} // namespace

bool VideoBufferReader::read(const spa_buffer& buffer, QSize size, PipeWireFrame& frame)
{
    if (buffer.n_datas < 1 || buffer.datas == nullptr || size.isEmpty())
        return false;
    const spa_data& data = buffer.datas[0];
    if (data.data == nullptr || data.chunk == nullptr || data.chunk->size == 0 ||
        (data.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED) != 0)
        return false;
    const spa_meta_header* header = static_cast<const spa_meta_header*>(spa_buffer_find_meta_data(
        const_cast<spa_buffer*>(&buffer), SPA_META_Header, sizeof(spa_meta_header)));
    if (header != nullptr && (header->flags & SPA_META_HEADER_FLAG_CORRUPTED) != 0)
        return false;

    const std::size_t row = static_cast<std::size_t>(size.width()) * bytesPerPixel;
    const std::size_t stride = data.chunk->stride > 0 ? static_cast<std::size_t>(data.chunk->stride) : row;
    const std::size_t offset = data.chunk->offset;
    if (stride < row || offset > data.maxsize ||
        data.maxsize - offset < stride * static_cast<std::size_t>(size.height() - 1) + row)
        return false;

    frame.pixels = static_cast<const unsigned char*>(data.data) + offset;
    frame.stride = static_cast<int>(stride);
    frame.size = size;
    readDamage(buffer, frame);
    return true;
}

} // namespace lumbra
