/*
 * Checks the i3 IPC framing from both ends: encode() against bytes laid out by hand, and
 * I3IpcFrameReader against streams made with encode(). The reader is fed with append() and emptied
 * with next() until no whole frame is left; broken() tells bad input from input that is merely
 * incomplete.
 */
#include "platform/sway/I3IpcFrame.h"
#include "platform/sway/I3IpcFrameReader.h"

#include <cstring>

#include <gtest/gtest.h>

namespace lumbra {
namespace {

QByteArray header(const char* magic, std::uint32_t length, std::uint32_t type)
{
    QByteArray bytes(magic, 6);
    bytes.append(reinterpret_cast<const char*>(&length), 4);
    bytes.append(reinterpret_cast<const char*>(&type), 4);
    return bytes;
}

TEST(I3IpcFrame, IsTheMagicThenLengthAndTypeInThisMachinesOrderThenThePayload)
{
    EXPECT_EQ(I3IpcFrame::encode(3, "[]"), header("i3-ipc", 2, 3) + "[]");
}

// However the bytes are cut on the way, the same messages come out, in order.
TEST(I3IpcFrameReader, GivesWholeMessagesWhateverTheBytesAreCutInto)
{
    const QByteArray stream = I3IpcFrame::encode(0, R"([{"success": true}])") +
                              I3IpcFrame::encode(I3IpcFrame::eventBit | 7, R"({"change": "unspecified"})") +
                              I3IpcFrame::encode(3, "");
    // A header is 6 + 4 + 4 = 14 bytes, so 13, 14 and 15 cut just before, at and just after its
    // end, while 1000 hands over all three messages in one append.
    for (const int piece : {1, 5, 13, 14, 15, 1000}) {
        I3IpcFrameReader reader;
        std::vector<I3IpcFrame> frames;
        for (qsizetype at = 0; at < stream.size(); at += piece) {
            reader.append(stream.mid(at, piece));
            while (std::optional<I3IpcFrame> frame = reader.next())
                frames.push_back(*frame);
        }
        ASSERT_EQ(frames.size(), 3u) << piece;
        EXPECT_EQ(frames[0].type, 0u);
        EXPECT_EQ(frames[0].payload, QByteArray(R"([{"success": true}])"));
        EXPECT_TRUE(frames[1].isEvent());
        EXPECT_FALSE(frames[0].isEvent());
        EXPECT_EQ(frames[2].payload, QByteArray());
        EXPECT_FALSE(reader.broken());
    }
}

TEST(I3IpcFrameReader, StopsForGoodAtBytesThatAreNotI3Ipc)
{
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"another magic", header("i3-IPC", 2, 0) + "[]"},
        {"a payload beyond the bound", header("i3-ipc", I3IpcFrame::maxPayload + 1, 0)},
    };
    // The second case is a header with no payload behind it: its length alone must break the
    // reader, which may not wait for the rest.
    for (const auto& c : cases) {
        I3IpcFrameReader reader;
        reader.append(c.bytes);
        EXPECT_EQ(reader.next(), std::nullopt) << c.what;
        EXPECT_TRUE(reader.broken()) << c.what;
        // A well-formed frame afterwards must not revive the reader.
        reader.append(I3IpcFrame::encode(0, "[]"));
        EXPECT_EQ(reader.next(), std::nullopt) << c.what;
    }
}

} // namespace
} // namespace lumbra
