#include "platform/x11/SpareOutputUse.h"

#include "model/LogCategories.h"
#include "platform/CvtTimings.h"
#include "platform/x11/MonitorRecordCodec.h"
#include "platform/x11/OutputMark.h"
#include "platform/x11/RandrScreen.h"
#include "platform/x11/ReversibleChange.h"
#include "platform/x11/XcbConnection.h"

#include <algorithm>

#include <QDebug>
#include <QLoggingCategory>

namespace lumbra {

namespace {

const QString modePrefix = QStringLiteral("LUMBRA-");

QString modeName(QSize size, double refresh)
{
    return QStringLiteral("%1%2x%3@%4")
        .arg(modePrefix)
        .arg(size.width())
        .arg(size.height())
        .arg(QString::number(refresh, 'g', 6));
}

// An output is still as a display left it when its CRTC shows the recorded mode on it alone.
bool drivesAsRecorded(const RandrState& state, const OutputUse& use)
{
    const RandrState::Crtc* crtc = state.crtc(use.crtc);
    return crtc && crtc->mode == use.mode && crtc->outputs == std::vector<std::uint32_t>{use.output};
}

bool offers(const RandrState::Output& output, std::uint32_t mode)
{
    return std::find(output.modes.begin(), output.modes.end(), mode) != output.modes.end();
}

} // namespace

SpareOutputUse::SpareOutputUse(XcbConnection& connection, RandrScreen& randr,
                               std::unique_ptr<OutputMark> marks)
    : m_connection(connection), m_randr(randr), m_marks(std::move(marks)), m_monitor(randr)
{}

SpareOutputUse::~SpareOutputUse() = default;

std::vector<SpareOutput> SpareOutputUse::available(const RandrState& state)
{
    return SpareOutputs::in(state, m_marks->reusable(state));
}

bool SpareOutputUse::take(ReversibleChange& change, const SpareOutput& spare, HeldMonitor& monitor)
{
    if (monitor.atom == XCB_ATOM_NONE || edidAtom() == XCB_ATOM_NONE)
        return false;
    const std::optional<QByteArray> edidBefore = m_randr.outputProperty(spare.output, m_edidAtom);
    // An EDID too long to record could not be put back.
    if (edidBefore && edidBefore->size() > MonitorRecordCodec::maxEdidBytes)
        return false;
    const std::optional<ModeChoice> choice =
        modeOn(change.state(), spare.output, monitor.geometry.size(), defaultRefresh);
    if (!choice)
        return false;
    change.onUndo(
        [this, output = spare.output, c = *choice] { dropMode(output, c.mode, c.created, c.added); });

    OutputUse use;
    use.output = spare.output;
    use.crtc = spare.crtc;
    use.mode = choice->mode;
    use.modeCreated = choice->created;
    use.modeAdded = choice->added;
    use.edidChange = edidBefore ? OutputUse::EdidChange::Replaced : OutputUse::EdidChange::Created;
    use.edidBefore = edidBefore.value_or(QByteArray());
    monitor.output = use;
    return true;
}

bool SpareOutputUse::switchOn(const RandrState& state, const HeldMonitor& monitor)
{
    const OutputUse& use = *monitor.output;
    // Before the output is on, so that a crash leaves it marked too: the sweep gives it back its EDID.
    const std::optional<QByteArray> edidLeft = use.edidChange == OutputUse::EdidChange::Replaced
                                                   ? std::optional<QByteArray>(use.edidBefore)
                                                   : std::nullopt;
    if (!m_marks->set(use.output, edidLeft))
        qCWarning(lcOutputs) << "output" << monitor.name << "took no mark; a later run may not know it";
    if (!m_randr.setCrtc(use.crtc, monitor.geometry.topLeft(), use.mode, use.output))
        return false;
    // Without its own monitor the display would be known by the output's automatic one, under
    // another name than its ID.
    if (!m_monitor.set(state, monitor)) {
        m_randr.setCrtc(use.crtc, QPoint(0, 0), XCB_NONE, XCB_NONE);
        return false;
    }
    // Without its EDID the display still works; it only lacks its name and size for programs.
    if (!m_randr.setOutputProperty(use.output, m_edidAtom, monitor.edid))
        qCWarning(lcOutputs) << "output" << monitor.name << "took no EDID";
    return true;
}

bool SpareOutputUse::retime(ReversibleChange& change, HeldMonitor& updated, QSize size, double refresh)
{
    OutputUse& use = *updated.output;
    const std::optional<ModeChoice> choice = modeOn(change.state(), use.output, size, refresh);
    if (!choice)
        return false;
    if (choice->mode == use.mode)
        return true;
    change.onUndo([this, output = use.output, c = *choice] { dropMode(output, c.mode, c.created, c.added); });
    use.mode = choice->mode;
    use.modeCreated = choice->created;
    use.modeAdded = choice->added;
    return true;
}

bool SpareOutputUse::show(const RandrState& state, const HeldMonitor& before, const HeldMonitor& updated)
{
    const OutputUse& use = *updated.output;
    if (use.mode != before.output->mode || updated.geometry != before.geometry) {
        if (!m_randr.setCrtc(use.crtc, updated.geometry.topLeft(), use.mode, use.output))
            return false;
        if (!m_monitor.reset(state, before, updated)) {
            const OutputUse& was = *before.output;
            m_randr.setCrtc(was.crtc, before.geometry.topLeft(), was.mode, was.output);
            return false;
        }
    }
    if (!m_randr.setOutputProperty(use.output, m_edidAtom, updated.edid))
        qCWarning(lcOutputs) << "output" << updated.name << "took no EDID";
    return true;
}

void SpareOutputUse::dropReplacedMode(const OutputUse& before, const OutputUse& after)
{
    if (after.mode != before.mode)
        dropMode(before.output, before.mode, before.modeCreated, before.modeAdded);
}

std::optional<SpareOutputUse::ModeChoice>
SpareOutputUse::modeOn(const RandrState& state, std::uint32_t output, QSize size, double refresh)
{
    const double rate = refresh > 0 ? refresh : defaultRefresh;
    const std::optional<ModeTimings> timings =
        CvtTimings::reducedBlanking(std::uint32_t(size.width()), std::uint32_t(size.height()), rate);
    if (!timings)
        return std::nullopt;
    const QString name = modeName(size, rate);
    ModeChoice choice;
    const auto named = std::find_if(state.modes.begin(), state.modes.end(),
                                    [&](const RandrState::Mode& m) { return m.name == name; });
    if (named != state.modes.end()) {
        // A mode of our name with other timings is not ours to use.
        if (named->timings != *timings)
            return std::nullopt;
        choice.mode = named->id;
    } else {
        const std::optional<std::uint32_t> created = m_randr.createMode(name, *timings);
        if (!created)
            return std::nullopt;
        choice.mode = *created;
        choice.created = true;
    }
    const RandrState::Output* o = state.output(output);
    if (!o || !offers(*o, choice.mode)) {
        if (!m_randr.addOutputMode(output, choice.mode)) {
            dropMode(output, choice.mode, choice.created, false);
            return std::nullopt;
        }
        choice.added = true;
    }
    return choice;
}

void SpareOutputUse::dropMode(std::uint32_t output, std::uint32_t mode, bool created, bool added)
{
    // A mode still offered by an output cannot be destroyed, so it is taken off first.
    if (added)
        m_randr.deleteOutputMode(output, mode);
    if (created) {
        m_randr.destroyMode(mode);
        return;
    }
    // A mode of ours that another display made (and could not destroy while this one used it), or
    // one a crashed run made, goes with the last output to offer it.
    if (!added)
        return;
    const RandrState now = m_randr.state();
    const auto it = std::find_if(now.modes.begin(), now.modes.end(),
                                 [&](const RandrState::Mode& m) { return m.id == mode; });
    const bool offered = std::any_of(now.outputs.begin(), now.outputs.end(),
                                     [&](const RandrState::Output& o) { return offers(o, mode); });
    const bool shown = std::any_of(now.crtcs.begin(), now.crtcs.end(),
                                   [&](const RandrState::Crtc& c) { return c.mode == mode; });
    if (it != now.modes.end() && it->name.startsWith(modePrefix) && !offered && !shown)
        m_randr.destroyMode(mode);
}

void SpareOutputUse::putBack(const RandrState& state, const MonitorRecord& record)
{
    m_monitor.remove(state, record);
    const OutputUse& use = *record.output;
    const RandrState::Output* output = state.output(use.output);
    if (!output)
        return;
    // Driven by something else since, the output's configuration is someone else's and stays; our
    // mode and EDID still go with us, unless that configuration shows our mode.
    const bool ours = drivesAsRecorded(state, use);
    const RandrState::Crtc* driving = state.crtc(output->crtc);
    const bool oursShown = driving && driving->mode == use.mode;
    if (ours)
        m_randr.setCrtc(use.crtc, QPoint(0, 0), XCB_NONE, XCB_NONE);
    if (ours || !oursShown)
        dropMode(use.output, use.mode, use.modeCreated, use.modeAdded && offers(*output, use.mode));
    // Only our own EDID is put back: another one was set by someone else since.
    if (use.edidChange == OutputUse::EdidChange::None || edidAtom() == XCB_ATOM_NONE ||
        m_randr.outputProperty(use.output, m_edidAtom) != record.edid)
        return;
    if (use.edidChange == OutputUse::EdidChange::Replaced)
        m_randr.setOutputProperty(use.output, m_edidAtom, use.edidBefore);
    else
        m_randr.deleteOutputProperty(use.output, m_edidAtom);
}

std::uint32_t SpareOutputUse::edidAtom()
{
    if (m_edidAtom == 0)
        m_edidAtom = m_connection.intern("EDID");
    return m_edidAtom;
}

} // namespace lumbra
