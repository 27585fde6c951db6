/*
 * Makes headless outputs in sway, ties each to a display number and takes them away again.
 * create() has sway make an output, learns its name by comparing the lists before and after,
 * records it, sets its mode and enters it in the registry and m_held. release() undoes this, and
 * lose() does so for an output that sway no longer has; the registry and m_held must change
 * together. sweep() unplugs outputs whose records are stale. Once releaseAll() or compositorGone()
 * has set m_ended, displays are neither made nor changed.
 */
#include "platform/sway/SwayOutputBackend.h"

#include "model/LogCategories.h"
#include "platform/MonitorPlaces.h"
#include "platform/sway/SwayCommand.h"
#include "platform/sway/SwayDisplayRegistry.h"
#include "platform/sway/SwayIpc.h"
#include "platform/sway/SwayOutputList.h"
#include "platform/sway/SwayOutputRecords.h"
#include "platform/sway/SwayPlacement.h"

#include <QDebug>
#include <QRegularExpression>
#include <QTimer>

#include <unistd.h>

namespace lumbra {

namespace {

// In hertz. create() asks for this rate, and setMode() falls back to it when the rate it is given
// is not above zero.
constexpr double defaultRate = 60;

bool fits(std::uint32_t width, std::uint32_t height)
{
    return width > 0 && height > 0 && width <= SwayOutputBackend::largestSide &&
           height <= SwayOutputBackend::largestSide;
}

// Names a display by its descriptor, because sway may number its output differently the next time.
// Fixed widths in hex keep the parts apart: vendor 0x1234, product 1 and serial 42 give
// 1234-0001-0000002a.
QString placeKey(const DisplayDescriptor& descriptor)
{
    return QStringLiteral("%1-%2-%3")
        .arg(descriptor.vendorID, 4, 16, QLatin1Char('0'))
        .arg(descriptor.productID, 4, 16, QLatin1Char('0'))
        .arg(descriptor.serialNum, 8, 16, QLatin1Char('0'));
}

// Only sway's own headless outputs are made by create_output; a name goes into commands only when
// it is one, so that no text read elsewhere becomes a command of its own.
bool isHeadless(const QString& name)
{
    static const QRegularExpression headless(QStringLiteral("^HEADLESS-[0-9]{1,9}$"));
    return headless.match(name).hasMatch();
}

// Only for a name that isHeadless() accepts. sizeof counts the closing zero, so the prefix is 10 -
// 1 = 9 characters and HEADLESS-12 gives 12; the nine digits allowed at most fit an int.
int headlessNumber(const QString& name)
{
    return name.mid(int(sizeof "HEADLESS-") - 1).toInt();
}

} // namespace

SwayOutputBackend::SwayOutputBackend(std::unique_ptr<SwayIpc> ipc, ProcessIdentity compositor,
                                     std::shared_ptr<SwayDisplayRegistry> registry,
                                     std::unique_ptr<SwayOutputRecords> records,
                                     std::unique_ptr<MonitorPlaces> places)
    : m_ipc(std::move(ipc)), m_compositor(std::move(compositor)), m_registry(std::move(registry)),
      m_records(std::move(records)), m_places(std::move(places))
{}

SwayOutputBackend::~SwayOutputBackend()
{
    // The members are still alive in the destructor's body, so sway can be asked here to unplug
    // what is held.
    releaseAll();
}

QString SwayOutputBackend::newOutput(const std::vector<SwayOutput>& before,
                                     const std::vector<SwayOutput>& after)
{
    // From DP-1 and HEADLESS-1 before to those plus HEADLESS-2 and HEADLESS-3 after, the answer is
    // HEADLESS-3. The numbers are compared as numbers, since as text HEADLESS-9 would come after
    // HEADLESS-10. Stays empty when nothing new is listed.
    QString made;
    for (const SwayOutput& output : after) {
        if (!isHeadless(output.name) || SwayOutputList::find(before, output.name))
            continue;
        // Another client may have made one at the same moment; sway numbers them in order, and
        // ours, asked for last, is the one it made last.
        if (made.isEmpty() || headlessNumber(output.name) > headlessNumber(made))
            made = output.name;
    }
    return made;
}

Result<std::uint32_t, DisplayRefusal> SwayOutputBackend::create(const DisplayDescriptor& descriptor)
{
    using Made = Result<std::uint32_t, DisplayRefusal>;
    if (m_ended)
        return Made::failed(DisplayRefusal::ServiceUnreachable);
    if (!fits(descriptor.maxPixelsWide, descriptor.maxPixelsHigh))
        return Made::failed(DisplayRefusal::UnsupportedSize);
    // Must be read before create_output: the command's result is taken only as success or failure,
    // so the new name comes from the difference between the two lists.
    const Result<std::vector<SwayOutput>> before = SwayOutputList::read(*m_ipc);
    if (!before) {
        qCWarning(lcSway).noquote() << "sway's outputs cannot be read:" << before.reason();
        return Made::failed(DisplayRefusal::ServiceUnreachable);
    }
    const Result<Done> created = SwayCommand::run(*m_ipc, QStringLiteral("create_output"));
    if (!created) {
        qCWarning(lcSway).noquote() << "sway does not make an output:" << created.reason();
        return Made::failed(DisplayRefusal::CompositorRefused);
    }
    const Result<std::vector<SwayOutput>> after = SwayOutputList::read(*m_ipc);
    const QString output = after ? newOutput(before.value(), after.value()) : QString();
    if (output.isEmpty()) {
        qCWarning(lcSway).noquote() << "sway made no new output that it lists";
        return Made::failed(DisplayRefusal::CompositorRefused);
    }
    // Published before anything else, so that a crash from here on leaves it to the next start.
    if (!m_records->add(
            {output, m_compositor, ProcessIdentity::current(), static_cast<std::uint32_t>(::getuid())}))
        qCWarning(lcSway).noquote()
            << output << "is not recorded (no runtime folder?): after a crash it stays until sway ends";
    const Result<Done> mode =
        setMode(output, descriptor.maxPixelsWide, descriptor.maxPixelsHigh, defaultRate);
    if (!mode) {
        qCWarning(lcSway).noquote() << QStringLiteral("sway does not give %1 the mode %2x%3: %4")
                                           .arg(output)
                                           .arg(descriptor.maxPixelsWide)
                                           .arg(descriptor.maxPixelsHigh)
                                           .arg(mode.reason());
        // From here on a failed step has to take the output away again, or it would stay in sway
        // without a display number.
        unplug(output);
        return Made::failed(DisplayRefusal::ModeRefused);
    }
    const std::optional<std::uint32_t> id =
        m_registry->add({output, QSize(int(descriptor.maxPixelsWide), int(descriptor.maxPixelsHigh))});
    if (!id) {
        unplug(output);
        return Made::failed(DisplayRefusal::TooMany);
    }
    const QString key = placeKey(descriptor);
    m_held[*id] = Held{output, key, {}};
    // Putting the output back is a courtesy: when it fails, the display is still made and stays
    // where sway put it.
    if (const std::optional<QPoint> place = m_places ? m_places->offsetOf(key) : std::nullopt) {
        const Result<Done> placed = SwayCommand::run(
            *m_ipc, QStringLiteral("output %1 position %2 %3").arg(output).arg(place->x()).arg(place->y()));
        if (!placed)
            qCWarning(lcSway).noquote()
                << "sway does not put" << output << "back where it was:" << placed.reason();
    }
    qCInfo(lcSway).noquote() << "made" << output << "as display" << *id;
    return Made::done(*id);
}

Result<Done> SwayOutputBackend::setMode(const QString& output, std::uint32_t width, std::uint32_t height,
                                        double rate)
{
    const Result<Done> set =
        SwayCommand::run(*m_ipc, QStringLiteral("output %1 mode --custom %2x%3@%4Hz")
                                     .arg(output)
                                     .arg(width)
                                     .arg(height)
                                     .arg(QString::number(rate > 0 ? rate : defaultRate, 'f', 3)));
    if (!set)
        return set;
    // Sway says yes to a mode its backend then does not apply; what it lists tells.
    const Result<std::vector<SwayOutput>> outputs = SwayOutputList::read(*m_ipc);
    if (!outputs)
        return Result<Done>::failed(outputs.reason());
    const SwayOutput* listed = SwayOutputList::find(outputs.value(), output);
    if (!listed)
        return Result<Done>::failed(QStringLiteral("sway no longer lists it"));
    // Only the size has to match; a different refresh rate in the list is not taken as a failure.
    if (listed->modeSize != QSize(int(width), int(height)))
        return Result<Done>::failed(QStringLiteral("sway lists it at %1x%2")
                                        .arg(listed->modeSize.width())
                                        .arg(listed->modeSize.height()));
    return set;
}

bool SwayOutputBackend::apply(std::uint32_t id, const DisplaySettings& settings)
{
    const auto it = m_held.find(id);
    if (m_ended || it == m_held.end() || settings.modes.empty())
        return false;
    // Only the first mode counts; any further ones are not offered to sway.
    const DisplayMode& mode = settings.modes.front();
    if (!fits(mode.width, mode.height))
        return false;
    const Result<Done> set = setMode(it->second.output, mode.width, mode.height, mode.refreshRate);
    if (!set) {
        qCWarning(lcSway).noquote() << QStringLiteral("sway does not give %1 the mode %2x%3: %4")
                                           .arg(it->second.output)
                                           .arg(mode.width)
                                           .arg(mode.height)
                                           .arg(set.reason());
        return false;
    }
    // Done only after setMode() has seen the new size in sway's list, so a refused mode leaves the
    // old size in the registry.
    m_registry->update(id, {it->second.output, QSize(int(mode.width), int(mode.height))});
    return true;
}

// Takes away the output and its record, but leaves m_held and the registry to the caller: create()
// calls this before the output is held, release() after its entry is gone.
void SwayOutputBackend::unplug(const QString& output)
{
    const Result<Done> unplugged = SwayCommand::run(*m_ipc, QStringLiteral("output %1 unplug").arg(output));
    if (!unplugged)
        qCWarning(lcSway).noquote() << "sway does not unplug" << output << u':' << unplugged.reason();
    m_records->remove(output, m_compositor);
}

void SwayOutputBackend::release(std::uint32_t id)
{
    const auto it = m_held.find(id);
    if (it == m_held.end())
        return;
    // The entry goes before sway is asked to unplug, so that an outputsChanged() caused by that
    // does not find the display and report it as lost. Its onLost goes with it and is not called,
    // since this end was asked for.
    const Held held = std::move(it->second);
    m_held.erase(it);
    m_registry->remove(id);
    if (m_ended)
        return;
    // Read before the unplug, after which the output's place could no longer be found. A failed
    // read costs only the place.
    if (const Result<std::vector<SwayOutput>> outputs = SwayOutputList::read(*m_ipc))
        notePlace(held, outputs.value());
    unplug(held.output);
}

void SwayOutputBackend::releaseAll()
{
    // release() erases the entry, so the loop takes the first one afresh each time instead of
    // keeping an iterator. m_ended must be set afterwards: set earlier, it would make release()
    // return before it unplugs.
    while (!m_held.empty())
        release(m_held.begin()->first);
    m_ended = true;
}

void SwayOutputBackend::setOnLost(std::uint32_t id, std::function<void()> onLost)
{
    const auto it = m_held.find(id);
    if (it != m_held.end())
        it->second.onLost = std::move(onLost);
}

QString SwayOutputBackend::outputName(std::uint32_t id) const
{
    const auto it = m_held.find(id);
    return it == m_held.end() ? QString() : it->second.output;
}

std::optional<QRect> SwayOutputBackend::geometry(std::uint32_t id) const
{
    const auto it = m_held.find(id);
    if (m_ended || it == m_held.end())
        return std::nullopt;
    // Asked afresh, since the output may have been moved in sway's layout since the last call.
    const Result<std::vector<SwayOutput>> outputs = SwayOutputList::read(*m_ipc);
    const SwayOutput* listed = outputs ? SwayOutputList::find(outputs.value(), it->second.output) : nullptr;
    return listed ? std::optional<QRect>(listed->rect) : std::nullopt;
}

void SwayOutputBackend::notePlace(const Held& held, const std::vector<SwayOutput>& outputs)
{
    const SwayOutput* listed = SwayOutputList::find(outputs, held.output);
    if (!m_places || !listed)
        return;
    // A place of sway's own choosing is forgotten, so that the next create() with this key leaves
    // the choice to sway again. Any other place is kept as the output's top left corner in the
    // layout.
    if (SwayPlacement::isWhereSwayPutIt(outputs, held.output))
        m_places->forget(held.placeKey);
    else
        m_places->remember(held.placeKey, listed->rect.topLeft());
}

void SwayOutputBackend::lose(std::uint32_t id)
{
    const auto it = m_held.find(id);
    if (it == m_held.end())
        return;
    qCInfo(lcSway).noquote() << it->second.output << "went without Lumbra asking; display" << id << "is lost";
    // Taken out before the entry that holds it is erased.
    std::function<void()> onLost = std::move(it->second.onLost);
    m_records->remove(it->second.output, m_compositor);
    m_held.erase(it);
    m_registry->remove(id);
    // Called from the event loop and not from here, so that the callback may call this object
    // again without disturbing the loops in outputsChanged() and compositorGone(). The timer drops
    // the call if m_context is destroyed first.
    if (onLost)
        QTimer::singleShot(0, m_context.get(), std::move(onLost));
}

void SwayOutputBackend::outputsChanged()
{
    if (m_ended || m_held.empty())
        return;
    const Result<std::vector<SwayOutput>> outputs = SwayOutputList::read(*m_ipc);
    // An unreadable list says nothing about any output, so no display is taken as lost.
    if (!outputs) {
        qCWarning(lcSway).noquote() << "sway's outputs cannot be read:" << outputs.reason();
        return;
    }
    // Gathered first, because lose() erases from m_held, which must not happen while it is walked.
    std::vector<std::uint32_t> gone;
    for (const auto& [id, held] : m_held) {
        if (SwayOutputList::find(outputs.value(), held.output))
            notePlace(held, outputs.value());
        else
            gone.push_back(id);
    }
    for (const std::uint32_t id : gone)
        lose(id);
}

void SwayOutputBackend::compositorGone()
{
    // Without a compositor there is no list to compare with, so every display held is lost. The
    // numbers are copied because lose() erases from m_held.
    std::vector<std::uint32_t> ids;
    for (const auto& entry : m_held)
        ids.push_back(entry.first);
    for (const std::uint32_t id : ids)
        lose(id);
    m_ended = true;
}

void SwayOutputBackend::sweep()
{
    // Without a known compositor process, records cannot be matched to the sway that is running
    // now.
    if (m_compositor.pid <= 0)
        return;
    const std::vector<SwayOutputRecord> stale =
        m_records->takeStale(m_compositor, static_cast<std::uint32_t>(::getuid()));
    // In the usual case of nothing left behind, sway is not asked at all.
    if (stale.empty())
        return;
    const Result<std::vector<SwayOutput>> outputs = SwayOutputList::read(*m_ipc);
    if (!outputs)
        return;
    for (const SwayOutputRecord& record : stale) {
        // The name comes from a record and goes into a command, so it has to pass the same test as
        // a new output's. One that sway no longer lists needs no unplugging.
        if (!isHeadless(record.output) || !SwayOutputList::find(outputs.value(), record.output))
            continue;
        qCInfo(lcSway).noquote() << "unplugging" << record.output << "left by Lumbra process"
                                 << record.creator.pid;
        const Result<Done> unplugged =
            SwayCommand::run(*m_ipc, QStringLiteral("output %1 unplug").arg(record.output));
        if (!unplugged)
            qCWarning(lcSway).noquote()
                << "sway does not unplug" << record.output << u':' << unplugged.reason();
    }
}

} // namespace lumbra
