/*
 * Ties a checkable menu item to the autostart entry, reading the entry again at each menu opening
 * and after each choice.
 */
#include "ui/LoginStartAction.h"

#include <QMenu>

namespace lumbra {

LoginStartAction::LoginStartAction(AutostartEntry entry, QString program, QMenu& menu, QObject* parent)
    : QAction(tr("Start Lumbra at &Login"), parent), m_entry(std::move(entry)), m_program(std::move(program))
{
    setCheckable(true);
    setToolTip(tr("Start Lumbra with its displays when you log in, without its main window"));
    refresh();
    menu.addAction(this);
    connect(&menu, &QMenu::aboutToShow, this, &LoginStartAction::refresh);
    // Unlike toggled, triggered stays silent on setChecked, so refresh() never writes or removes
    // the entry.
    connect(this, &QAction::triggered, this, &LoginStartAction::choose);
}

void LoginStartAction::refresh()
{
    setChecked(m_entry.exists());
}

void LoginStartAction::choose(bool on)
{
    const Result<Done> result = on ? m_entry.write(m_program) : m_entry.remove();
    // Qt has already flipped the check mark; if the entry is unchanged, this flips it back.
    refresh();
    if (!result)
        emit failed(on ? tr("Lumbra cannot start at login: %1").arg(result.reason())
                       : tr("Lumbra still starts at login: %1").arg(result.reason()));
}

} // namespace lumbra
