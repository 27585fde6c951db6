/*
 * Turns sway's get_outputs reply into SwayOutput values. read() asks over the IPC and hands the
 * answer to fromReply(), which picks each entry apart with the helpers here; find() then looks a
 * name up in such a list. A malformed field other than the name falls back to a default and costs
 * only itself, while a reply that is no array fails the whole read.
 */
#include "platform/sway/SwayOutputList.h"

#include <QJsonArray>
#include <QJsonObject>

namespace lumbra {

namespace {

// Farther than any layout a person makes; a larger number from the compositor is not believed.
constexpr double farthest = 1 << 20;

// A missing or non-numeric value comes out as 0, like one beyond the limit. The range is tested
// before the cast because converting a double that int cannot hold is undefined: 1048576 passes,
// 3e9 gives 0.
int coordinate(const QJsonObject& object, const char* key)
{
    const double value = object.value(QLatin1String(key)).toDouble();
    return value >= -farthest && value <= farthest ? static_cast<int>(value) : 0;
}

QRect rectOf(const QJsonObject& object)
{
    return QRect(coordinate(object, "x"), coordinate(object, "y"), coordinate(object, "width"),
                 coordinate(object, "height"));
}

} // namespace

std::optional<std::vector<SwayOutput>> SwayOutputList::fromReply(const QJsonDocument& reply)
{
    if (!reply.isArray())
        return std::nullopt;
    std::vector<SwayOutput> outputs;
    for (const QJsonValue& entry : reply.array()) {
        const QJsonObject object = entry.toObject();
        SwayOutput output;
        output.name = object.value(QStringLiteral("name")).toString();
        if (output.name.isEmpty())
            continue;
        output.make = object.value(QStringLiteral("make")).toString();
        output.model = object.value(QStringLiteral("model")).toString();
        output.serial = object.value(QStringLiteral("serial")).toString();
        output.active = object.value(QStringLiteral("active")).toBool();
        output.rect = rectOf(object.value(QStringLiteral("rect")).toObject());
        // Without a current mode this object is empty, which leaves size 0x0 and rate 0; a refresh
        // of 60000 gives 60.0.
        const QJsonObject mode = object.value(QStringLiteral("current_mode")).toObject();
        output.modeSize = QSize(coordinate(mode, "width"), coordinate(mode, "height"));
        // Sway gives the rate in millihertz.
        output.refreshRate = coordinate(mode, "refresh") / 1000.0;
        output.scale = object.value(QStringLiteral("scale")).toDouble(1);
        outputs.push_back(std::move(output));
    }
    return outputs;
}

Result<std::vector<SwayOutput>> SwayOutputList::read(SwayIpc& ipc)
{
    using Read = Result<std::vector<SwayOutput>>;
    const Result<QJsonDocument> reply = ipc.ask(SwayMessage::GetOutputs);
    if (!reply)
        return Read::failed(reply.reason());
    std::optional<std::vector<SwayOutput>> outputs = fromReply(reply.value());
    if (!outputs)
        return Read::failed(QStringLiteral("sway's output list is not a list"));
    return Read::done(std::move(*outputs));
}

// The result points into the caller's vector, so it dangles once that vector is changed or
// destroyed.
const SwayOutput* SwayOutputList::find(const std::vector<SwayOutput>& outputs, const QString& name)
{
    for (const SwayOutput& output : outputs) {
        if (output.name == name)
            return &output;
    }
    return nullptr;
}

} // namespace lumbra
