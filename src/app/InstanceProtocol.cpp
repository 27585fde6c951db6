/*
 * Maps requests and replies to JSON objects and back, with one encode and one decode function for
 * each. Encoding collects the fields into an object and passes it to asLine(); decoding starts
 * with objectIn(), then checks the version, then the fields. The encoding and decoding sides share
 * their key names only by spelling, so a field changed in one has to change in the other. A
 * request that cannot be decoded yields a sentence for the asker, while a bad reply yields just
 * nothing. No state is kept between calls.
 */
#include "app/InstanceProtocol.h"

#include <array>
#include <cmath>
#include <utility>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace lumbra {

namespace {

using Command = InstanceProtocol::Request::Command;

// Read in both directions: nameOf() finds the word for a command, decodeRequest() the command for
// a word. A new Command needs an entry here and a larger array size.
constexpr std::array<std::pair<Command, QLatin1StringView>, 6> commandNames{{
    {Command::Show, QLatin1StringView("show")},
    {Command::ResetPreviews, QLatin1StringView("reset-previews")},
    {Command::List, QLatin1StringView("list")},
    {Command::Add, QLatin1StringView("add")},
    {Command::Remove, QLatin1StringView("remove")},
    {Command::Quit, QLatin1StringView("quit")},
}};

// Sizes beyond this are no display's, nor process ids; the bound also keeps every value exact in
// a double.
constexpr double largestNumber = 1 << 30;

QLatin1StringView nameOf(Command command)
{
    for (const auto& [known, name] : commandNames) {
        if (known == command)
            return name;
    }
    // Reached only by a Command that has no entry in the table; it would go out as "show".
    return commandNames.front().second;
}

// Compact JSON has no line breaks of its own, and those inside strings are escaped as \n, so the
// break added here is the only one. objectIn() counts on that.
QByteArray asLine(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<QJsonObject> objectIn(QByteArray line)
{
    // Takes off a single break only: "{}\n" becomes "{}", while "{}\n\n" keeps one and is refused
    // below.
    if (line.endsWith('\n'))
        line.chop(1);
    // One line: a break inside would let one request pass for two.
    if (line.contains('\n'))
        return std::nullopt;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(line, &parseError);
    // Valid JSON is not enough: an array such as [1] parses without error but is no object.
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// A whole number in [lowest, highest].
std::optional<std::int64_t> wholeNumberBetween(const QJsonValue& value, double lowest, double highest)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // Written as a negated range so that a NaN would fail too. The range check also keeps the cast
    // below defined. With 1 as the lowest, 1920.0 passes as 1920, while 1920.5 (its floor is 1920)
    // and 0 are refused.
    if (!(number >= lowest && number <= highest) || std::floor(number) != number)
        return std::nullopt;
    return static_cast<std::int64_t>(number);
}

// A whole number in [1, largestNumber].
std::optional<std::int64_t> wholeNumberIn(const QJsonValue& value)
{
    return wholeNumberBetween(value, 1, largestNumber);
}

// A whole number of milliseconds on the monotonic clock, which starts at the boot.
std::optional<std::int64_t> instantIn(const QJsonValue& value)
{
    // Up to here a double holds every whole number; 2^53 + 1 would already round to 2^53.
    // largestNumber would be too small for a clock: 2^30 milliseconds are about 12 days of uptime.
    constexpr double largestExact = 9007199254740992.0; // 2^53
    return wholeNumberBetween(value, 0, largestExact);
}

QJsonObject encodeDisplay(const InstanceProtocol::Display& display)
{
    // The casts pick QJsonValue's double constructor; std::int64_t is long on 64-bit Linux and
    // would be ambiguous between the number overloads.
    QJsonObject object{
        {QStringLiteral("id"), display.id},
        {QStringLiteral("name"), display.name},
        {QStringLiteral("width"), static_cast<double>(display.width)},
        {QStringLiteral("height"), static_cast<double>(display.height)},
        {QStringLiteral("rate"), display.rate},
        {QStringLiteral("live"), display.live},
    };
    if (!display.problem.isEmpty())
        object.insert(QStringLiteral("problem"), display.problem);
    if (!display.serverName.isEmpty())
        object.insert(QStringLiteral("serverName"), display.serverName);
    // Both coordinates are written or neither, since decodeDisplay() refuses one without the
    // other.
    if (display.position) {
        object.insert(QStringLiteral("x"), display.position->x());
        object.insert(QStringLiteral("y"), display.position->y());
    }
    return object;
}

std::optional<InstanceProtocol::Display> decodeDisplay(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto width = wholeNumberIn(object.value(u"width"));
    const auto height = wholeNumberIn(object.value(u"height"));
    const QJsonValue x = object.value(u"x");
    const QJsonValue y = object.value(u"y");
    // Neither "x" nor "y" means the position is unknown; one alone makes the display invalid.
    // "id", "problem" and "serverName" are not checked: when missing they read as empty strings,
    // which is what encodeDisplay() means by leaving out the last two.
    if (!object.value(u"name").isString() || !width || !height || !object.value(u"rate").isDouble() ||
        !object.value(u"live").isBool() || x.isDouble() != y.isDouble())
        return std::nullopt;
    InstanceProtocol::Display display;
    display.id = object.value(u"id").toString();
    display.name = object.value(u"name").toString();
    display.width = *width;
    display.height = *height;
    display.rate = object.value(u"rate").toDouble();
    display.live = object.value(u"live").toBool();
    display.problem = object.value(u"problem").toString();
    display.serverName = object.value(u"serverName").toString();
    if (x.isDouble())
        display.position = QPoint(x.toInt(), y.toInt());
    return display;
}

} // namespace

QByteArray InstanceProtocol::encode(const Request& request)
{
    QJsonObject object{{QStringLiteral("v"), version}, {QStringLiteral("command"), nameOf(request.command)}};
    // Only the fields of the command itself are sent. A name set on a Show request is dropped, so
    // such a request does not compare equal after a round trip.
    if (request.command == Command::Add || request.command == Command::Remove)
        object.insert(QStringLiteral("name"), request.name);
    if (request.command == Command::Add) {
        object.insert(QStringLiteral("width"), static_cast<double>(request.width));
        object.insert(QStringLiteral("height"), static_cast<double>(request.height));
        object.insert(QStringLiteral("rate"), request.rate);
    }
    if (request.deadline)
        object.insert(QStringLiteral("deadline"), static_cast<double>(*request.deadline));
    return asLine(object);
}

// Stops at the first problem and reports that one. The version comes before the command and its
// fields, so a request of another version is told so instead of being called unknown.
Result<InstanceProtocol::Request> InstanceProtocol::decodeRequest(const QByteArray& line)
{
    const std::optional<QJsonObject> object = objectIn(line);
    if (!object) {
        return Result<Request>::failed(tr("The request is not one line of JSON holding an object."));
    }
    const QJsonValue v = object->value(u"v");
    if (!v.isDouble()) {
        return Result<Request>::failed(tr("The request has no version “v”."));
    }
    if (v.toDouble() != version) {
        return Result<Request>::failed(tr("The request is of version %1; this Lumbra takes version %2.")
                                           .arg(v.toVariant().toString())
                                           .arg(version));
    }
    const QString commandName = object->value(u"command").toString();
    Request request;
    // Needed because request.command starts out as Show: without the flag, an unknown or missing
    // command would pass for a request to show the window.
    bool known = false;
    for (const auto& [command, name] : commandNames) {
        if (commandName == name) {
            request.command = command;
            known = true;
        }
    }
    if (!known) {
        return Result<Request>::failed(tr("Unknown command “%1”.").arg(commandName));
    }
    if (request.command == Command::Add || request.command == Command::Remove) {
        const QJsonValue name = object->value(u"name");
        // Only the type is checked here; an empty name gets through.
        if (!name.isString()) {
            return Result<Request>::failed(tr("The command “%1” needs a “name” text.").arg(commandName));
        }
        request.name = name.toString();
    }
    if (request.command == Command::Add) {
        const auto width = wholeNumberIn(object->value(u"width"));
        const auto height = wholeNumberIn(object->value(u"height"));
        const QJsonValue rate = object->value(u"rate");
        if (!width || !height) {
            return Result<Request>::failed(
                tr("The command “add” needs a “width” and a “height”, whole numbers of pixels."));
        }
        // Unlike the sizes, the rate may have a fraction: 59.94 is taken, while 0 and negative
        // rates are refused.
        if (!rate.isDouble() || !(rate.toDouble() > 0)) {
            return Result<Request>::failed(tr("The command “add” needs a “rate” in hertz above 0."));
        }
        request.width = *width;
        request.height = *height;
        request.rate = rate.toDouble();
    }
    // A missing deadline is allowed, but one that is present and unusable, such as null or -5,
    // fails the request. Ignoring it would let the request be carried out after its asker had
    // stopped waiting.
    if (object->contains(u"deadline")) {
        request.deadline = instantIn(object->value(u"deadline"));
        if (!request.deadline) {
            return Result<Request>::failed(tr("The “deadline” is not a whole number of milliseconds."));
        }
    }
    return Result<Request>::done(std::move(request));
}

QByteArray InstanceProtocol::encode(const Reply& reply)
{
    QJsonObject object{{QStringLiteral("v"), version}, {QStringLiteral("ok"), reply.ok}};
    if (!reply.ok)
        object.insert(QStringLiteral("error"), reply.error);
    // An empty list is still written, as [], so that "no displays" differs from a reply that
    // carries no list.
    if (reply.displays) {
        QJsonArray displays;
        for (const Display& display : *reply.displays)
            displays.append(encodeDisplay(display));
        object.insert(QStringLiteral("displays"), displays);
    }
    if (reply.display)
        object.insert(QStringLiteral("display"), encodeDisplay(*reply.display));
    // Left out when false, which is how decodeReply() reads a missing "existed".
    if (reply.existed)
        object.insert(QStringLiteral("existed"), true);
    if (reply.pid)
        object.insert(QStringLiteral("pid"), static_cast<double>(*reply.pid));
    return asLine(object);
}

// All or nothing: one field of the wrong type, or one bad display in the list, discards the whole
// reply.
std::optional<InstanceProtocol::Reply> InstanceProtocol::decodeReply(const QByteArray& line)
{
    const std::optional<QJsonObject> object = objectIn(line);
    // A missing "v" reads as 0, which is not the version, so it needs no check of its own.
    if (!object || object->value(u"v").toDouble() != version || !object->value(u"ok").isBool())
        return std::nullopt;
    Reply reply;
    reply.ok = object->value(u"ok").toBool();
    if (!reply.ok) {
        if (!object->value(u"error").isString())
            return std::nullopt;
        reply.error = object->value(u"error").toString();
    }
    if (object->contains(u"displays")) {
        if (!object->value(u"displays").isArray())
            return std::nullopt;
        // Makes the list exist before the loop, so an empty array gives an empty list and not an
        // absent one.
        reply.displays.emplace();
        for (const QJsonValue& value : object->value(u"displays").toArray()) {
            std::optional<Display> display = decodeDisplay(value);
            if (!display)
                return std::nullopt;
            reply.displays->push_back(std::move(*display));
        }
    }
    if (object->contains(u"display")) {
        // decodeDisplay() also gives nothing for a malformed display, so the contains() check
        // above is what tells that from a reply without one.
        reply.display = decodeDisplay(object->value(u"display"));
        if (!reply.display)
            return std::nullopt;
    }
    if (object->contains(u"existed")) {
        if (!object->value(u"existed").isBool())
            return std::nullopt;
        reply.existed = object->value(u"existed").toBool();
    }
    if (object->contains(u"pid")) {
        // The lower bound of 1 matters to whoever uses the id: calls such as kill() take 0 and
        // negative values as process groups.
        const std::optional<std::int64_t> pid = wholeNumberIn(object->value(u"pid"));
        if (!pid)
            return std::nullopt;
        reply.pid = *pid;
    }
    return reply;
}

} // namespace lumbra
