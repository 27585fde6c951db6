#pragma once

#include <QKeyCombination>
#include <QString>

namespace lumbra {

/// A key combination written out, for the user or for a desktop's shortcut settings.
class KeyCombinationText final {
public:
    KeyCombinationText() = delete;

    /// As the main window writes keys: "Ctrl+Alt+Super+Esc".
    static QString keys(QKeyCombination combination);
    /// As a GTK accelerator ("<Control><Alt><Super>Escape"); empty for a key that has no name here.
    static QString accelerator(QKeyCombination combination);
};

} // namespace lumbra
