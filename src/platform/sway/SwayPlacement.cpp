/*
 * Tells by geometry alone whether an output sits where sway would lay it: beside a 1920 wide
 * output at (0, 0), that is (1920, 0).
 */
#include "platform/sway/SwayPlacement.h"

#include "platform/sway/SwayOutputList.h"

namespace lumbra {

bool SwayPlacement::isWhereSwayPutIt(const std::vector<SwayOutput>& outputs, const QString& name)
{
    const SwayOutput* ours = SwayOutputList::find(outputs, name);
    if (!ours)
        return false;
    bool alone = true;
    for (const SwayOutput& other : outputs) {
        if (other.name == name || !other.active)
            continue;
        alone = false;
        if (other.rect.x() + other.rect.width() == ours->rect.x() && other.rect.y() == ours->rect.y())
            return true;
    }
    // An only output away from the origin counts as moved by the user.
    return alone && ours->rect.topLeft() == QPoint(0, 0);
}

} // namespace lumbra
