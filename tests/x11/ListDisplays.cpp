// lumbra_x11_list_displays
//
// Prints the online displays of $DISPLAY, one JSON object a line, as X11DisplayQueryService reads
// them. The X11 tests run it to see the displays the way another Lumbra process does.

#include "platform/x11/X11DisplayQueryService.h"

#include <cstdio>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace {

// The unsigned 32-bit numbers are widened to qint64, because a plain int would turn values above
// 2147483647 negative.
QJsonObject toJson(const lumbra::OnlineDisplayMode& mode)
{
    return {
        {"width", qint64(mode.width)},
        {"height", qint64(mode.height)},
        {"refreshRate", mode.refreshRate},
        {"isNative", mode.isNative},
    };
}

QJsonObject toJson(const lumbra::OnlineDisplay& display)
{
    QJsonArray modes;
    for (const lumbra::OnlineDisplayMode& mode : display.modes)
        modes.append(toJson(mode));
    // The keys are the ones displayFromJson() in DisplayLister.cpp looks up, so both change
    // together. A missing current mode is written as null.
    return {
        {"number", qint64(display.number)},
        {"screenName", display.screenName},
        {"vendorNumber", qint64(display.vendorNumber)},
        {"modelNumber", qint64(display.modelNumber)},
        {"widthMM", display.widthMM},
        {"heightMM", display.heightMM},
        {"modes", modes},
        {"currentMode", display.currentMode ? QJsonValue(toJson(*display.currentMode)) : QJsonValue()},
        {"pixelWidth", display.pixelSize.width()},
        {"pixelHeight", display.pixelSize.height()},
    };
}

} // namespace

int main()
{
    const auto service = lumbra::X11DisplayQueryService::connect();
    // Errors go to stderr with exit code 1, and stdout carries nothing but JSON; the calling test
    // quotes stderr in its failure.
    if (!service) {
        std::fprintf(stderr, "no X server with RandR 1.5\n");
        return 1;
    }
    const auto displays = service->onlineDisplays();
    // A failed listing differs from an empty one, which prints nothing and exits with 0.
    if (!displays) {
        std::fprintf(stderr, "the X server did not list its monitors\n");
        return 1;
    }
    for (const lumbra::OnlineDisplay& display : *displays) {
        // Compact form has no line breaks, and JSON escapes those inside strings, so a reader can
        // split the output at newlines.
        const QByteArray line = QJsonDocument(toJson(display)).toJson(QJsonDocument::Compact);
        std::printf("%s\n", line.constData());
    }
    return 0;
}
