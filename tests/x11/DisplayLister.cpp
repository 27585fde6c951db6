/*
 * Runs the lister program as a child process and rebuilds OnlineDisplay values from the JSON
 * objects it prints, one to a line. The helpers in the unnamed namespace read the keys that toJson
 * in ListDisplays.cpp writes, so a key renamed on one side only would read as zero, false or empty
 * here.
 */
#include "DisplayLister.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace lumbra::test {

namespace {

OnlineDisplayMode modeFromJson(const QJsonObject& o)
{
    return {std::uint32_t(o["width"].toInteger()), std::uint32_t(o["height"].toInteger()),
            o["refreshRate"].toDouble(), o["isNative"].toBool()};
}

OnlineDisplay displayFromJson(const QJsonObject& o)
{
    OnlineDisplay d;
    d.number = std::uint32_t(o["number"].toInteger());
    d.screenName = o["screenName"].toString();
    d.vendorNumber = std::uint32_t(o["vendorNumber"].toInteger());
    d.modelNumber = std::uint32_t(o["modelNumber"].toInteger());
    d.widthMM = o["widthMM"].toDouble();
    d.heightMM = o["heightMM"].toDouble();
    for (const QJsonValue& mode : o["modes"].toArray())
        d.modes.push_back(modeFromJson(mode.toObject()));
    // A display without a current mode arrives as JSON null, which is no object, so currentMode
    // stays unset.
    if (o["currentMode"].isObject())
        d.currentMode = modeFromJson(o["currentMode"].toObject());
    d.pixelSize = QSize(o["pixelWidth"].toInt(), o["pixelHeight"].toInt());
    return d;
}

} // namespace

std::optional<std::vector<OnlineDisplay>> listedByAnotherProcess()
{
    QProcess lister;
    lister.start(QStringLiteral(LUMBRA_X11_LIST_DISPLAYS), {});
    if (!lister.waitForFinished() || lister.exitStatus() != QProcess::NormalExit || lister.exitCode() != 0) {
        ADD_FAILURE() << "the lister failed: " << lister.readAllStandardError().toStdString();
        return std::nullopt;
    }
    std::vector<OnlineDisplay> displays;
    // The output ends in a newline, so split yields an empty last piece. No output at all gives an
    // empty list, not nullopt.
    for (const QByteArray& line : lister.readAllStandardOutput().split('\n')) {
        if (line.isEmpty())
            continue;
        const QJsonDocument document = QJsonDocument::fromJson(line);
        if (!document.isObject()) {
            ADD_FAILURE() << "not a JSON object: " << line.toStdString();
            return std::nullopt;
        }
        displays.push_back(displayFromJson(document.object()));
    }
    return displays;
}

} // namespace lumbra::test
