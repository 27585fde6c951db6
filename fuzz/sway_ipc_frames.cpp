// The bytes as sway's IPC socket sends them, cut into pieces as reads may cut them: the reader
// gives the same messages as from the whole, never a payload beyond its bound, and the replies
// read from them (outputs, version) are taken apart without harm.
#include "FuzzCheck.h"
#include "platform/sway/I3IpcFrame.h"
#include "platform/sway/I3IpcFrameReader.h"
#include "platform/sway/SwayOutputList.h"
#include "platform/sway/SwayVersion.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

std::vector<lumbra::I3IpcFrame> readAll(lumbra::I3IpcFrameReader& reader)
{
    std::vector<lumbra::I3IpcFrame> frames;
    while (std::optional<lumbra::I3IpcFrame> frame = reader.next())
        frames.push_back(std::move(*frame));
    return frames;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace lumbra;
    if (size == 0)
        return 0;
    // The first byte sets the size of the pieces.
    const qsizetype piece = data[0] % 32 + 1;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

    I3IpcFrameReader whole;
    whole.append(bytes);
    const std::vector<I3IpcFrame> expected = readAll(whole);

    I3IpcFrameReader pieces;
    std::vector<I3IpcFrame> frames;
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        pieces.append(bytes.mid(at, piece));
        for (I3IpcFrame& frame : readAll(pieces))
            frames.push_back(std::move(frame));
    }
    fuzz::check(frames == expected, "pieces give the messages the whole gives");
    fuzz::check(pieces.broken() == whole.broken(), "pieces break where the whole breaks");
    for (const I3IpcFrame& frame : frames) {
        fuzz::check(std::uint32_t(frame.payload.size()) <= I3IpcFrame::maxPayload,
                    "a payload stays within the bound");
        const QJsonDocument reply = QJsonDocument::fromJson(frame.payload);
        SwayOutputList::fromReply(reply);
        if (const std::optional<SwayVersion> version = SwayVersion::fromReply(reply))
            fuzz::check(version->text.size() <= 64, "a version's text stays short");
    }
    return 0;
}
