#include "model/DisplayConfigCodec.h"

#include "model/NameRules.h"

#include <cmath>
#include <limits>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <nlohmann/json.hpp>

namespace lumbra {

namespace {

using Json = nlohmann::json;
// Written with ordered keys so the document reads in the order of the record's fields.
using OrderedJson = nlohmann::ordered_json;

// Far more than a record needs (two levels, with the list); see decodeElements().
constexpr int maximumElementDepth = 32;

// An integral JSON value in [lo, hi]. A float counts when it holds a whole number, as 1920.0
// does; 1920.5 does not.
std::optional<std::int64_t> integerIn(const Json& value, std::int64_t lo, std::int64_t hi)
{
    std::int64_t result = 0;
    // Unsigned values are tested first because is_number_integer() is true for them as well;
    // reading one above the signed maximum through that branch would change its value.
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        result = static_cast<std::int64_t>(u);
    } else if (value.is_number_integer()) {
        result = value.get<std::int64_t>();
    } else if (value.is_number_float()) {
        const double d = value.get<double>();
        // 2^63 itself is out of range; every double below it converts exactly.
        if (!std::isfinite(d) || std::trunc(d) != d || d < -9223372036854775808.0 ||
            d >= 9223372036854775808.0)
            return std::nullopt;
        result = static_cast<std::int64_t>(d);
    } else {
        return std::nullopt;
    }
    if (result < lo || result > hi)
        return std::nullopt;
    return result;
}

// The range is checked on 64 bits before narrowing, so -1 and 4294967296 are refused instead of
// wrapping to another number.
std::optional<std::uint32_t> uint32Value(const Json& value)
{
    auto v = integerIn(value, 0, std::numeric_limits<std::uint32_t>::max());
    if (!v)
        return std::nullopt;
    return static_cast<std::uint32_t>(*v);
}

std::optional<double> numberValue(const Json& value)
{
    if (!value.is_number())
        return std::nullopt;
    return value.get<double>();
}

// The returned pointer refers into the object, so it is valid only while the object lives
// unchanged.
const Json* member(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// An optional key: absent or null gives an absent field; a present value must read.
template <typename T, typename Read>
bool readOptional(const Json& object, const char* key, std::optional<T>& out, Read read)
{
    // False means only that a value is present but unreadable, which makes the whole record fail.
    // An absent key leaves out as it was, and the record passed in starts with these fields empty.
    const Json* value = member(object, key);
    if (!value || value->is_null())
        return true;
    out = read(*value);
    return out.has_value();
}

std::optional<DisplayConfig> decodeRecord(const Json& object)
{
    if (!object.is_object())
        return std::nullopt;
    const Json* id = member(object, "id");
    const Json* name = member(object, "name");
    const Json* width = member(object, "width");
    const Json* height = member(object, "height");
    const Json* refreshRate = member(object, "refreshRate");
    const Json* serial = member(object, "serial");
    // These six keys are required, and null does not stand in for any of them because the type
    // checks below refuse it. Keys not named in this function are ignored.
    if (!id || !name || !width || !height || !refreshRate || !serial)
        return std::nullopt;
    if (!id->is_string() || !name->is_string())
        return std::nullopt;

    constexpr auto int64Min = std::numeric_limits<std::int64_t>::min();
    constexpr auto int64Max = std::numeric_limits<std::int64_t>::max();
    const auto uuid = DisplayConfigCodec::parseUuid(QString::fromStdString(id->get<std::string>()));
    // The full range is allowed, so this proves only that the value is a whole number; zero and
    // negative sizes decode too.
    const auto w = integerIn(*width, int64Min, int64Max);
    const auto h = integerIn(*height, int64Min, int64Max);
    const auto rate = numberValue(*refreshRate);
    const auto s = uint32Value(*serial);
    if (!uuid || !w || !h || !rate || !s)
        return std::nullopt;

    // The record is filled only after all the required values have been read, so no half-read
    // record leaves this function.
    DisplayConfig config;
    config.id = *uuid;
    config.name = QString::fromStdString(name->get<std::string>());
    config.width = *w;
    config.height = *h;
    config.refreshRate = *rate;
    config.serial = *s;
    if (!readOptional(object, "vendorID", config.vendorID, uint32Value) ||
        !readOptional(object, "productID", config.productID, uint32Value) ||
        !readOptional(object, "widthMM", config.widthMM, numberValue) ||
        !readOptional(object, "heightMM", config.heightMM, numberValue))
        return std::nullopt;
    return config;
}

std::optional<DisplayConfigCodec::Records> elementByElement(const QByteArray& document)
{
    // The reader above stops at the first string that is not valid Unicode, though an escaped lone
    // surrogate is valid JSON. Qt's parser takes such strings, so each element is read on its own,
    // and only the one that holds the string is unreadable.
    const QJsonDocument lenient = QJsonDocument::fromJson(document);
    if (!lenient.isArray())
        return std::nullopt;
    DisplayConfigCodec::Records records;
    for (const QJsonValue& element : lenient.array()) {
        const QByteArray text = element.isObject()
                                    ? QJsonDocument(element.toObject()).toJson(QJsonDocument::Compact)
                                    : QByteArray();
        const Json object = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
        if (auto config = decodeRecord(object))
            records.configs.push_back(std::move(*config));
        else
            ++records.unreadableCount;
    }
    return records;
}

} // namespace

std::optional<QUuid> DisplayConfigCodec::parseUuid(const QString& text)
{
    // The form is checked by hand because QUuid::fromString also accepts other spellings, such as
    // one in braces. 36 is 32 digits and 4 hyphens.
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        // A hyphen must stand at its four places and nowhere else; every other place must hold a
        // hexadecimal digit.
        if (hyphenPlace ? c != u'-' : !hex)
            return std::nullopt;
    }
    const QUuid uuid = QUuid::fromString(text);
    // fromString gives the null UUID for text it cannot read; the all-zero text is a valid UUID too.
    if (uuid.isNull() && text != QStringLiteral("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return uuid;
}

std::optional<QByteArray> DisplayConfigCodec::encodeRecord(const DisplayConfig& c)
{
    const bool finite = std::isfinite(c.refreshRate) && (!c.widthMM || std::isfinite(*c.widthMM)) &&
                        (!c.heightMM || std::isfinite(*c.heightMM));
    // A name that is not valid Unicode would be written changed ("?" for the broken part).
    if (!finite || NameRules::problem(c.name))
        return std::nullopt;
    OrderedJson object = OrderedJson::object();
    object["id"] = c.idText().toStdString();
    object["name"] = c.name.toStdString();
    object["width"] = c.width;
    object["height"] = c.height;
    object["refreshRate"] = c.refreshRate;
    object["serial"] = c.serial;
    if (c.vendorID)
        object["vendorID"] = *c.vendorID;
    if (c.productID)
        object["productID"] = *c.productID;
    if (c.widthMM)
        object["widthMM"] = *c.widthMM;
    if (c.heightMM)
        object["heightMM"] = *c.heightMM;
    // Every name is valid Unicode here, so the text is valid UTF-8; replace rather than throw all
    // the same.
    return QByteArray::fromStdString(object.dump(-1, ' ', false, OrderedJson::error_handler_t::replace));
}

QByteArray DisplayConfigCodec::joinElements(const std::vector<QByteArray>& texts)
{
    // The same bytes as the compact dump of the array would be.
    QByteArray document("[");
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            document += ',';
        document += texts[i];
    }
    return document + ']';
}

std::optional<QByteArray> DisplayConfigCodec::encodeList(const std::vector<DisplayConfig>& configs)
{
    std::vector<QByteArray> texts;
    texts.reserve(configs.size());
    for (const DisplayConfig& c : configs) {
        std::optional<QByteArray> text = encodeRecord(c);
        if (!text)
            return std::nullopt;
        texts.push_back(std::move(*text));
    }
    return joinElements(texts);
}

std::optional<std::vector<DisplayConfig>> DisplayConfigCodec::decodeList(const QByteArray& document)
{
    std::optional<Records> records = decodeRecords(document);
    // Strict where decodeRecords() is lenient: for three elements of which one lacks its serial,
    // that function gives two records and a count of 1, while this one gives nothing.
    if (!records || records->unreadableCount > 0)
        return std::nullopt;
    return std::move(records->configs);
}

std::optional<DisplayConfigCodec::Records> DisplayConfigCodec::decodeRecords(const QByteArray& document)
{
    const Json root = Json::parse(document.begin(), document.end(), nullptr, /*allow_exceptions=*/false);
    if (!root.is_array())
        return elementByElement(document);
    Records records;
    records.configs.reserve(root.size());
    for (const Json& element : root) {
        if (auto config = decodeRecord(element))
            records.configs.push_back(std::move(*config));
        else
            ++records.unreadableCount;
    }
    return records;
}

std::optional<std::vector<DisplayConfigCodec::Element>>
DisplayConfigCodec::decodeElements(const QByteArray& document)
{
    // Each element is written out again below, which recurses as deep as it nests: deeper ones
    // are refused rather than followed.
    bool tooDeep = false;
    const auto watchDepth = [&tooDeep](int depth, Json::parse_event_t, Json&) {
        tooDeep = tooDeep || depth > maximumElementDepth;
        return !tooDeep;
    };
    const Json root = Json::parse(document.begin(), document.end(), watchDepth, /*allow_exceptions=*/false);
    if (tooDeep || !root.is_array())
        return std::nullopt;
    // Read once more with the keys in the order written, so an element passed on unchanged keeps it.
    const OrderedJson ordered =
        OrderedJson::parse(document.begin(), document.end(), nullptr, /*allow_exceptions=*/false);
    std::vector<Element> elements;
    elements.reserve(root.size());
    for (std::size_t i = 0; i < root.size(); ++i) {
        const Json& value = root[i];
        Element element;
        element.text =
            QByteArray::fromStdString(ordered[i].dump(-1, ' ', false, OrderedJson::error_handler_t::replace));
        if (const Json* id = value.is_object() ? member(value, "id") : nullptr; id && id->is_string())
            element.id = parseUuid(QString::fromStdString(id->get<std::string>()));
        element.config = decodeRecord(value);
        elements.push_back(std::move(element));
    }
    return elements;
}

} // namespace lumbra
