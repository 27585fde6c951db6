/*
 * Turns lists of monitor records into compact JSON text and back. encode() writes a root object
 * holding an array with one entry per record, and a nested object where a record uses an output.
 * decode() bounds the text, parses it without exceptions and passes each entry to decodeRecord(),
 * which hands the nested object on to decodeOutput(). The typed readers return nothing for an
 * absent key, a wrong type or a number out of range, and their callers choose between a default
 * and a refusal. An entry that fails is dropped alone, while a wrong root or too many records
 * refuses the whole list.
 */
#include "platform/x11/MonitorRecordCodec.h"

#include "platform/x11/MonitorNaming.h"

#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

namespace lumbra {

namespace {

using nlohmann::json;

constexpr int formatVersion = 1;

std::string text(const QString& s)
{
    return s.toStdString();
}

// The value of a key as a T, or nothing when it is absent, no integer or outside T's range. For
// int16_t, 40000 gives nothing, since the largest value is 32767, and so does 1.5.
template <typename T> std::optional<T> integer(const json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer())
        return std::nullopt;
    // The parser stores a number without a minus sign as unsigned. Fetched as signed, one above
    // the int64_t maximum would turn negative, so this kind is checked first.
    if (it->is_number_unsigned()) {
        const auto v = it->get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
            return std::nullopt;
        return static_cast<T>(v);
    }
    const auto v = it->get<std::int64_t>();
    // The upper bound is compared as unsigned because the maximum of uint64_t does not fit
    // int64_t. For an unsigned T the lower bound is 0, so -1 gives nothing.
    if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
        (v > 0 && static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(std::numeric_limits<T>::max())))
        return std::nullopt;
    return static_cast<T>(v);
}

// Applied both when writing and when reading, so a name has the same bound on either side.
QString shortDisplayName(const QString& name)
{
    return MonitorNaming::cut(name, MonitorRecordCodec::maxDisplayNameLength);
}

std::optional<QString> string(const json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// Declared ahead for decodeRecord(); the definition stands beside encodeOutput(), whose keys it
// must match.
std::optional<OutputUse> decodeOutput(const json& o);

// Name, atom, pid, start time and host are required, because without them neither the monitor nor
// its creator can be told. The other fields fall back to defaults, except an output, which must be
// whole when it is there.
std::optional<MonitorRecord> decodeRecord(const json& entry)
{
    if (!entry.is_object())
        return std::nullopt;
    const auto name = string(entry, "name");
    const auto atom = integer<std::uint32_t>(entry, "atom");
    const auto pid = integer<std::int64_t>(entry, "pid");
    const auto startTime = integer<std::uint64_t>(entry, "startTime");
    const auto host = string(entry, "host");
    if (!name || !atom || !pid || !startTime || !host)
        return std::nullopt;
    // An entry without an EDID gives an empty array, which passes the size limit.
    const QByteArray edid = QByteArray::fromBase64(string(entry, "edid").value_or(QString()).toLatin1());
    // Longer texts are none of ours, and kept they could make the list outgrow its bound when
    // it is written again.
    if (name->size() > MonitorNaming::maxLength || host->size() > MonitorRecordCodec::maxHostLength ||
        edid.size() > MonitorRecordCodec::maxEdidBytes)
        return std::nullopt;

    MonitorRecord r;
    r.name = *name;
    // Older versions kept the display name whole.
    r.displayName = shortDisplayName(string(entry, "displayName").value_or(QString()));
    r.atom = *atom;
    r.creator = {*pid, *startTime, *host};
    if (const auto it = entry.find("refreshRate"); it != entry.end() && it->is_number())
        r.refreshRate = it->get<double>();
    r.edid = edid;
    // The server's own ranges (16-bit positions and sizes); beyond them a rectangle is none of
    // ours, and its edges would not fit an int.
    const auto x = integer<std::int16_t>(entry, "x");
    const auto y = integer<std::int16_t>(entry, "y");
    const auto width = integer<std::uint16_t>(entry, "width");
    const auto height = integer<std::uint16_t>(entry, "height");
    // The rectangle is taken whole or not at all: with x = 40000 the geometry stays null, even if
    // the other three numbers are good.
    if (x && y && width && height)
        r.geometry = QRect(*x, *y, *width, *height);
    r.widthMM = integer<std::uint32_t>(entry, "widthMM").value_or(0);
    r.heightMM = integer<std::uint32_t>(entry, "heightMM").value_or(0);
    const auto beforeWidth = integer<std::uint16_t>(entry, "screenBeforeWidth");
    const auto beforeHeight = integer<std::uint16_t>(entry, "screenBeforeHeight");
    // An empty size means "unknown", which encode() leaves out; reading it as unknown too keeps
    // a record the same when it is written again.
    if (beforeWidth && beforeHeight && !QSize(*beforeWidth, *beforeHeight).isEmpty()) {
        r.screenBefore.pixels = QSize(*beforeWidth, *beforeHeight);
        r.screenBefore.millimetres = QSize(integer<int>(entry, "screenBeforeWidthMM").value_or(0),
                                           integer<int>(entry, "screenBeforeHeightMM").value_or(0));
    }
    // Older versions made only monitors, and wrote no output.
    if (const auto it = entry.find("output"); it != entry.end()) {
        // Dropping only the output would turn the record into that of a plain monitor, since the
        // optional is what tells the two apart. The whole entry goes instead.
        r.output = decodeOutput(*it);
        if (!r.output)
            return std::nullopt;
    }
    return r;
}

json encodeOutput(const OutputUse& use)
{
    // The enum is published as its number: None 0, Created 1, Replaced 2. Reordering the
    // enumerators would change the meaning of lists already on a root window.
    json o = {
        {"output", use.output},       {"crtc", use.crtc},
        {"mode", use.mode},           {"modeCreated", use.modeCreated},
        {"modeAdded", use.modeAdded}, {"edidChange", static_cast<int>(use.edidChange)},
    };
    if (use.edidChange == OutputUse::EdidChange::Replaced)
        o["edidBefore"] = use.edidBefore.toBase64().toStdString();
    return o;
}

std::optional<OutputUse> decodeOutput(const json& o)
{
    if (!o.is_object())
        return std::nullopt;
    const auto output = integer<std::uint32_t>(o, "output");
    const auto crtc = integer<std::uint32_t>(o, "crtc");
    const auto mode = integer<std::uint32_t>(o, "mode");
    const auto change = integer<int>(o, "edidChange");
    const auto flag = [&](const char* key) {
        const auto it = o.find(key);
        return it != o.end() && it->is_boolean() ? std::optional<bool>(it->get<bool>()) : std::nullopt;
    };
    const auto created = flag("modeCreated");
    const auto added = flag("modeAdded");
    // The range is checked before the cast below, so 3 or -1 never becomes an EdidChange. An
    // enumerator added after Replaced needs this bound moved.
    if (!output || !crtc || !mode || !change || !created || !added || *change < 0 ||
        *change > static_cast<int>(OutputUse::EdidChange::Replaced))
        return std::nullopt;
    OutputUse use;
    use.output = *output;
    use.crtc = *crtc;
    use.mode = *mode;
    use.modeCreated = *created;
    use.modeAdded = *added;
    use.edidChange = static_cast<OutputUse::EdidChange>(*change);
    if (use.edidChange == OutputUse::EdidChange::Replaced) {
        use.edidBefore = QByteArray::fromBase64(string(o, "edidBefore").value_or(QString()).toLatin1());
        if (use.edidBefore.size() > MonitorRecordCodec::maxEdidBytes)
            return std::nullopt;
    }
    return use;
}

} // namespace

QByteArray MonitorRecordCodec::encode(const std::vector<MonitorRecord>& records)
{
    json list = json::array();
    for (const MonitorRecord& r : records) {
        json entry = {
            {"name", text(r.name)},
            {"displayName", text(shortDisplayName(r.displayName))},
            {"atom", r.atom},
            {"pid", r.creator.pid},
            {"startTime", r.creator.startTime},
            {"host", text(r.creator.host)},
            {"refreshRate", r.refreshRate},
            {"edid", r.edid.toBase64().toStdString()},
            {"x", r.geometry.x()},
            {"y", r.geometry.y()},
            {"width", r.geometry.width()},
            {"height", r.geometry.height()},
            {"widthMM", r.widthMM},
            {"heightMM", r.heightMM},
        };
        // The four keys are written together or not at all, and their absence is how an unknown
        // screen is told to the reader.
        if (!r.screenBefore.pixels.isEmpty()) {
            entry["screenBeforeWidth"] = r.screenBefore.pixels.width();
            entry["screenBeforeHeight"] = r.screenBefore.pixels.height();
            entry["screenBeforeWidthMM"] = r.screenBefore.millimetres.width();
            entry["screenBeforeHeightMM"] = r.screenBefore.millimetres.height();
        }
        if (r.output)
            entry["output"] = encodeOutput(*r.output);
        list.push_back(std::move(entry));
    }
    const json root = {{"version", formatVersion}, {"monitors", std::move(list)}};
    // Replace rather than throw on text that is not UTF-8: one odd name must not lose the list.
    return QByteArray::fromStdString(root.dump(-1, ' ', false, json::error_handler_t::replace));
}

std::optional<std::vector<MonitorRecord>> MonitorRecordCodec::decode(const QByteArray& bytes)
{
    // Checked before parsing, so an overlong text costs no parse.
    if (bytes.size() > maxBytes)
        return std::nullopt;
    // With exceptions off, malformed text yields a discarded value. That is no object, so the next
    // check catches syntax errors as well.
    const json root = json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (!root.is_object())
        return std::nullopt;
    const auto list = root.find("monitors");
    if (list == root.end() || !list->is_array())
        return std::nullopt;
    std::vector<MonitorRecord> records;
    for (const json& entry : *list) {
        if (auto record = decodeRecord(entry))
            records.push_back(std::move(*record));
    }
    // Only entries that decoded are counted: 40 entries of which 10 are dropped give 30 records
    // and pass, while 33 good ones refuse the list.
    if (records.size() > maxRecords)
        return std::nullopt;
    return records;
}

} // namespace lumbra
