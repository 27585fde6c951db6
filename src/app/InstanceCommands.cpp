/*
 * Carries out the requests of other starts on the display manager and words the outcome as a
 * reply. answer() is the way in and picks the action; adding and removing first check the request,
 * then match names in one comparable form against the manager's list. The manager reports nothing
 * back directly, so add() reads success off the list itself. The manager is held weakly, and once
 * it is gone every request is answered with a failure.
 */
#include "app/InstanceCommands.h"

#include "model/NameRules.h"

#include <vector>

namespace lumbra {

namespace {

using Command = InstanceProtocol::Request::Command;
using Reply = InstanceProtocol::Reply;

// A name as typed and a name as listed are the same when they are after trimming and in one
// Unicode form.
QString comparableName(const QString& name)
{
    // Form C joins what can be typed in two ways: "e" followed by U+0301 becomes the single "é"
    // (U+00E9), so both spellings find the same display.
    return DisplayManager::trimmedName(name).normalized(QString::NormalizationForm_C);
}

} // namespace

// The manager stays owned elsewhere; the guarded pointer turns null when it is destroyed, which
// answer() tests for. An empty quit is allowed.
InstanceCommands::InstanceCommands(DisplayManager& manager, std::function<void()> quit)
    : m_manager(&manager), m_quit(std::move(quit))
{}

// Reports the first problem only, in the order name, width, height, rate. The bounds themselves
// are allowed. It needs no manager, so values can be checked without touching the list.
std::optional<QString> InstanceCommands::refusal(const InstanceProtocol::Request& request)
{
    if (std::optional<QString> why = NameRules::problem(request.name))
        return why;
    if (request.width < DisplayManager::minimumWidth || request.width > DisplayManager::maximumWidth)
        return tr("The width %1 is outside %2 to %3 pixels.")
            .arg(request.width)
            .arg(DisplayManager::minimumWidth)
            .arg(DisplayManager::maximumWidth);
    if (request.height < DisplayManager::minimumHeight || request.height > DisplayManager::maximumHeight)
        return tr("The height %1 is outside %2 to %3 pixels.")
            .arg(request.height)
            .arg(DisplayManager::minimumHeight)
            .arg(DisplayManager::maximumHeight);
    // Written as a negated "within" so that NaN is refused too: each comparison with NaN is false,
    // and a plain "below or above" test would let it pass.
    if (!(request.rate >= minimumRate && request.rate <= maximumRate))
        return tr("The rate %1 Hz is outside %2 to %3 Hz.")
            .arg(request.rate)
            .arg(minimumRate)
            .arg(maximumRate);
    return std::nullopt;
}

// Size and rate come from the stored configuration, so they are told for a display that is not
// live as well.
InstanceProtocol::Display InstanceCommands::describe(const DisplayManager::ListedDisplay& listed)
{
    InstanceProtocol::Display display;
    display.id = listed.config.idText();
    display.name = listed.config.name;
    display.width = listed.config.width;
    display.height = listed.config.height;
    display.rate = listed.config.refreshRate;
    display.live = listed.live != nullptr;
    display.problem = listed.problem;
    // Only a live display has a server name, and a position only when its geometry is known. For
    // one that is not live, a recorded problem takes precedence over the note that it is being
    // made again.
    if (listed.live) {
        display.serverName = listed.live->serverName();
        if (const std::optional<QRect> geometry = listed.live->geometry())
            display.position = geometry->topLeft();
    } else if (display.problem.isEmpty() && listed.applying) {
        display.problem = tr("It is being made again with new values.");
    }
    return display;
}

InstanceProtocol::Reply InstanceCommands::answer(const InstanceProtocol::Request& request)
{
    if (!m_manager)
        return Reply::failure(tr("Lumbra is ending."));
    switch (request.command) {
    case Command::Show:
        m_manager->showMainWindow();
        return {};
    case Command::ResetPreviews:
        m_manager->resetAllPreviews();
        return {};
    case Command::List: {
        Reply reply;
        // Made before the loop, so that with no displays the reply still carries a list, an empty
        // one, and differs from a reply without any.
        reply.displays.emplace();
        for (const DisplayManager::ListedDisplay& listed : m_manager->listedDisplays())
            reply.displays->push_back(describe(listed));
        return reply;
    }
    case Command::Add:
        return add(request);
    case Command::Remove:
        return remove(request.name);
    case Command::Quit:
        // The answer leaves first; the program ends on a later turn, as on SIGTERM.
        if (m_quit)
            m_quit();
        {
            // Built after quit was called, so that function must only arrange the end and return.
            // The process id tells the asker which process is ending.
            Reply reply;
            reply.pid = QCoreApplication::applicationPid();
            return reply;
        }
    }
    // The switch has no default, which lets a compiler point out a command added without a case; a
    // value outside the enumeration ends up here.
    return Reply::failure(tr("Unknown command."));
}

InstanceProtocol::Reply InstanceCommands::add(const InstanceProtocol::Request& request)
{
    if (const std::optional<QString> why = refusal(request))
        return Reply::failure(*why);
    // An asker that gave up on the answer may ask again; the display it asked for the first time
    // is not made twice.
    const QString wanted = comparableName(request.name);
    if (!wanted.isEmpty()) {
        // Name, size and rate must all agree. Asking twice for Studio 1920x1080 at 60 Hz finds the
        // first one, while the same name at 59.94 Hz makes a second display, which is how several
        // can share a name.
        for (const DisplayManager::ListedDisplay& listed : m_manager->listedDisplays()) {
            const DisplayConfig& config = listed.config;
            if (comparableName(config.name) == wanted && config.width == request.width &&
                config.height == request.height && config.refreshRate == request.rate) {
                Reply reply;
                reply.display = describe(listed);
                reply.existed = true;
                return reply;
            }
        }
    }
    // Taken before adding, since growth of the list is the only sign of success used here.
    const std::size_t before = m_manager->listedDisplays().size();
    m_manager->addNewDisplay(request.name, request.width, request.height, request.rate);
    const auto& listed = m_manager->listedDisplays();
    // A display the server refuses is not listed, as with the window's Add; the error says why.
    if (listed.size() <= before)
        return Reply::failure(m_manager->lastError().value_or(tr("The display was not added.")));
    Reply reply;
    // Relies on the manager putting a new display at the end of its list.
    reply.display = describe(listed.back());
    return reply;
}

InstanceProtocol::Reply InstanceCommands::remove(const QString& name)
{
    // No listed name is broken, and the answer would have to repeat it.
    if (const std::optional<QString> why = NameRules::problem(name))
        return Reply::failure(*why);
    const QString wanted = comparableName(name);
    // Ids are collected first and the removal waits until after the loop, so the list does not
    // change while it is walked and several matches can be refused before anything is removed.
    std::vector<QUuid> matches;
    for (const DisplayManager::ListedDisplay& listed : m_manager->listedDisplays()) {
        if (comparableName(listed.config.name) == wanted)
            matches.push_back(listed.config.id);
    }
    if (matches.empty())
        return Reply::failure(tr("No display is called “%1”.").arg(name));
    // Either one could be meant; the window tells them apart.
    if (matches.size() > 1)
        return Reply::failure(tr("%1 displays are called “%2”; remove the one meant in Lumbra's window.")
                                  .arg(matches.size())
                                  .arg(name));
    m_manager->removeDisplay(matches.front());
    return {};
}

} // namespace lumbra
