/*
 * Feeds VideoBufferReader::read hand-built SPA buffers and compares the resulting frame with the
 * expectation, with no PipeWire daemon involved. Each Case holds both input and expected outcome;
 * its defaults describe a valid packed picture, so a table row names only what differs.
 * BufferUnderTest links the input into SPA structs for the single parameterised test.
 */
#include "platform/pipewire/VideoBufferReader.h"

#include <optional>
#include <ostream>
#include <vector>

#include <spa/buffer/buffer.h>
#include <spa/buffer/meta.h>

#include <gtest/gtest.h>

namespace lumbra {
namespace {

constexpr QSize size(8, 4);
// Bytes in a packed row at 4 bytes a pixel: 32, so the whole picture takes 128.
constexpr int row = 8 * 4;

// Fields down to damageEntries shape the buffer; those from read onwards are the expected answer.
// Designated initialisers must follow this declaration order, so reordering fields means
// reordering the table.
struct Case {
    const char* name;
    std::uint32_t offset = 0;
    std::int32_t stride = row;
    std::uint32_t chunkSize = row * 4;
    std::uint32_t maxSize = row * 4;
    std::int32_t chunkFlags = SPA_CHUNK_FLAG_NONE;
    std::uint32_t headerFlags = 0;
    bool mapped = true;
    /// The damage meta's entries, an empty QRect for an unused one; no meta when not given.
    std::optional<std::vector<QRect>> damageEntries = std::nullopt;

    bool read = true;
    int readStride = row;
    std::vector<QRect> damage = {};
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

// A mapped buffer as PipeWire hands it over: one data plane, a header and maybe damage.
class BufferUnderTest {
public:
    // The structs point at one another and at members of this object, so a copy would still point
    // into the original: build it in place and keep it alive while the buffer is read.
    explicit BufferUnderTest(const Case& c) : m_memory(c.maxSize)
    {
        m_chunk.offset = c.offset;
        m_chunk.size = c.chunkSize;
        m_chunk.stride = c.stride;
        m_chunk.flags = c.chunkFlags;
        m_data.type = SPA_DATA_MemFd;
        m_data.maxsize = c.maxSize;
        m_data.data = c.mapped ? m_memory.data() : nullptr;
        m_data.chunk = &m_chunk;
        m_header.flags = c.headerFlags;
        m_metas.push_back({SPA_META_Header, sizeof(m_header), &m_header});
        if (c.damageEntries) {
            for (const QRect& rect : *c.damageEntries) {
                spa_meta_region region{};
                region.region = SPA_REGION(rect.x(), rect.y(), static_cast<std::uint32_t>(rect.width()),
                                           static_cast<std::uint32_t>(rect.height()));
                m_regions.push_back(region);
            }
            // The entry count travels only as the meta's size: 3 rectangles give 3 * 16 = 48
            // bytes. data() is taken after the last push_back, since growing the vector could move
            // the entries.
            m_metas.push_back({SPA_META_VideoDamage,
                               static_cast<std::uint32_t>(m_regions.size() * sizeof(spa_meta_region)),
                               m_regions.data()});
        }
        m_buffer.n_metas = static_cast<std::uint32_t>(m_metas.size());
        m_buffer.metas = m_metas.data();
        m_buffer.n_datas = 1;
        m_buffer.datas = &m_data;
    }

    const spa_buffer& buffer() const { return m_buffer; }
    const unsigned char* memory() const { return m_memory.data(); }

private:
    std::vector<unsigned char> m_memory;
    spa_chunk m_chunk{};
    spa_data m_data{};
    spa_meta_header m_header{};
    std::vector<spa_meta_region> m_regions;
    std::vector<spa_meta> m_metas;
    spa_buffer m_buffer{};
};

class VideoBufferReaderTest : public ::testing::TestWithParam<Case> {};

TEST_P(VideoBufferReaderTest, ReadsThePictureInPlaceWithItsDamage)
{
    const Case c = GetParam();
    const BufferUnderTest buffer(c);
    PipeWireFrame frame;
    frame.damage = {QRect(0, 0, 1, 1)}; // left from a previous picture

    ASSERT_EQ(VideoBufferReader::read(buffer.buffer(), size, frame), c.read);
    if (!c.read)
        return;
    // Equal addresses show the pixels were not copied: an offset of 16 puts the frame 16 bytes
    // into the buffer's own memory.
    EXPECT_EQ(frame.pixels, buffer.memory() + c.offset);
    EXPECT_EQ(frame.stride, c.readStride);
    EXPECT_EQ(frame.size, size);
    // Known depends on the meta being there, not on its contents: two empty entries mean known
    // damage without rectangles.
    EXPECT_EQ(frame.damageKnown, c.damageEntries.has_value());
    EXPECT_EQ(frame.damage, c.damage);
}

const QRect none;

// In offsetAndPaddedRows the picture ends at 16 + 3 * 40 + 32 = 168, exactly maxSize, as the last
// row needs no padding. lastRowCutShort offers 127 bytes for 128, and rowsNarrowerThanThePicture
// steps 28 bytes for rows of 32, so both must be refused.
INSTANTIATE_TEST_SUITE_P(
    Buffers, VideoBufferReaderTest,
    ::testing::Values(
        Case{.name = "withoutDamageMeta"},
        Case{.name = "damageEndsAtAnEmptyEntry",
             .damageEntries = std::vector{QRect(0, 0, 2, 2), QRect(4, 1, 3, 2), none, QRect(1, 1, 1, 1)},
             .damage = {QRect(0, 0, 2, 2), QRect(4, 1, 3, 2)}},
        Case{.name = "damageFillsTheMeta",
             .damageEntries = std::vector{QRect(0, 0, 2, 2), QRect(4, 1, 3, 2)},
             .damage = {QRect(0, 0, 2, 2), QRect(4, 1, 3, 2)}},
        Case{.name = "nothingChanged", .damageEntries = std::vector{none, none}},
        Case{.name = "damageOutsideIsKeptAsSent",
             .damageEntries = std::vector{QRect(6, 2, 10, 10), QRect(20, 0, 4, 4), QRect(-2, -2, 3, 3)},
             .damage = {QRect(6, 2, 10, 10), QRect(20, 0, 4, 4), QRect(-2, -2, 3, 3)}},
        Case{.name = "noStrideMeansPackedRows", .stride = 0},
        Case{.name = "offsetAndPaddedRows",
             .offset = 16,
             .stride = row + 8,
             .maxSize = 16 + (row + 8) * 3 + row,
             .readStride = row + 8},
        Case{.name = "empty", .chunkSize = 0, .read = false},
        Case{.name = "corruptedChunk", .chunkFlags = SPA_CHUNK_FLAG_CORRUPTED, .read = false},
        Case{.name = "corruptedHeader", .headerFlags = SPA_META_HEADER_FLAG_CORRUPTED, .read = false},
        Case{.name = "lastRowCutShort", .maxSize = row * 4 - 1, .read = false},
        Case{.name = "offsetPastTheEnd", .offset = row * 5, .read = false},
        Case{.name = "rowsNarrowerThanThePicture", .stride = row - 4, .read = false},
        Case{.name = "notMapped", .mapped = false, .read = false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace lumbra
