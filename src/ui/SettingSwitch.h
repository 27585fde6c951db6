#pragma once

#include "manager/DisplayManager.h"

#include <QObject>
#include <QPointer>

namespace lumbra {

/// Ties a check box or a checkable menu item to one of the manager's stored switches: the control
/// shows the switch, toggling it sets the switch, and a change made elsewhere (the other window's
/// control, a command) comes back to it. The comparison keeps that echo from setting it again.
class SettingSwitch final {
public:
    using Value = bool (DisplayManager::*)() const;
    using Setter = void (DisplayManager::*)(bool);
    using Changed = void (DisplayManager::*)(bool);

    SettingSwitch() = delete;

    template <typename Control>
    static void bind(Control& control, DisplayManager& manager, Value value, Setter set, Changed changed)
    {
        control.setCheckable(true);
        control.setChecked((manager.*value)());
        const QPointer<DisplayManager> weak(&manager);
        QObject::connect(&control, &Control::toggled, &control, [weak, value, set](bool on) {
            if (weak && ((*weak).*value)() != on)
                ((*weak).*set)(on);
        });
        QObject::connect(&manager, changed, &control, &Control::setChecked);
    }
};

} // namespace lumbra
