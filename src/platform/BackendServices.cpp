/*
 * Gives backends a default that registers no shortcut, and a shared sentence for one limited to
 * the program's windows.
 */
#include "platform/BackendServices.h"

#include "platform/KeyCombinationText.h"

namespace lumbra {

QString BackendServices::registerResetShortcut(QKeyCombination, const QString&, const QStringList&)
{
    return {};
}

QString BackendServices::onlyInOwnWindows(QKeyCombination combination, const QString& why)
{
    // The reason is joined on after arg(), so a %1 inside it stays as written.
    return tr("%1 works only in Lumbra's windows:").arg(KeyCombinationText::keys(combination)) + u' ' + why;
}

} // namespace lumbra
