#pragma once

#include "ui/AutostartEntry.h"

#include <QAction>

class QMenu;

namespace lumbra {

/// File > Start Lumbra at Login: checked while the autostart entry is on disk, as found each
/// time its menu opens; choosing it writes or removes the entry. What went wrong is told.
class LoginStartAction final : public QAction {
    Q_OBJECT

public:
    /// Starts \a program at login through \a entry; shown in \a menu, which owns nothing of it.
    LoginStartAction(AutostartEntry entry, QString program, QMenu& menu, QObject* parent = nullptr);

    /// Shows the entry's state as it is on disk now.
    void refresh();

signals:
    /// The entry could not be written or removed, in words; the item shows the disk's state.
    void failed(const QString& why);

private:
    void choose(bool on);

    const AutostartEntry m_entry;
    const QString m_program;
};

} // namespace lumbra
