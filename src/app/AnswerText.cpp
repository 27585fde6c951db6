/*
 * Turns a request and its reply into the text to print. A failed reply gives its error whatever
 * the command was; otherwise the command picks the sentence, with List and Add sharing one wording
 * for a display. Each answer that is not empty ends in a line break, which line() leaves to its
 * caller.
 */
#include "app/AnswerText.h"

#include "model/ShownText.h"

namespace lumbra {

namespace {

using Command = InstanceProtocol::Request::Command;

} // namespace

QString AnswerText::line(const InstanceProtocol::Display& given)
{
    // Names are kept as typed, and the server's come from outside: a NUL would end the printed text
    // there, a line break make two displays of one, a direction control reorder the line.
    InstanceProtocol::Display display = given;
    display.name = ShownText::visible(display.name);
    display.serverName = ShownText::visible(display.serverName);
    const QString size = tr("%1 \u00d7 %2 at %3 Hz").arg(display.width).arg(display.height).arg(display.rate);
    if (!display.live)
        return tr("%1: %2, not live: %3").arg(display.name, size, display.problem);
    // From here the display is live; a position without a server name is left out.
    if (display.serverName.isEmpty())
        return tr("%1: %2, live").arg(display.name, size);
    if (!display.position)
        return tr("%1: %2, live as %3").arg(display.name, size, display.serverName);
    return tr("%1: %2, live as %3 at %4, %5")
        .arg(display.name, size, display.serverName)
        .arg(display.position->x())
        .arg(display.position->y());
}

QString AnswerText::of(const InstanceProtocol::Request& request, const InstanceProtocol::Reply& reply)
{
    if (!reply.ok)
        return reply.error + u'\n';
    switch (request.command) {
    case Command::List: {
        if (!reply.displays || reply.displays->empty())
            return tr("Lumbra has no displays.") + u'\n';
        QString text;
        for (const InstanceProtocol::Display& display : *reply.displays)
            text += line(display) + u'\n';
        return text;
    }
    case Command::Add:
        // Guards the dereferences below: a success without a display prints nothing.
        if (!reply.display)
            return {};
        if (reply.existed)
            return tr("Nothing added: the display is there already, %1").arg(line(*reply.display)) + u'\n';
        return tr("Added %1").arg(line(*reply.display)) + u'\n';
    case Command::Remove:
        // The name comes from the request, so it has not been through the cleaning in line().
        return tr("Removed “%1”.").arg(ShownText::visible(request.name)) + u'\n';
    case Command::Quit:
        return tr("Lumbra has ended.") + u'\n';
    // Named instead of a default, so compiler switch warnings can catch a new command without an
    // answer.
    case Command::Show:
    case Command::ResetPreviews:
        break;
    }
    return {};
}

} // namespace lumbra
