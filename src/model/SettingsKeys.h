#pragma once

#include <QString>
#include <QUuid>

namespace lumbra::SettingsKeys {

inline const QString savedDisplays = QStringLiteral("savedDisplays.v1");
inline const QString linkSizes = QStringLiteral("linkSizes");
inline const QString tileLayout = QStringLiteral("tileLayout");
inline const QString tileKeepsSize = QStringLiteral("tileKeepsSize");
inline const QString showBorders = QStringLiteral("showBorders");
/// Previews out of the task bar and pager and on every workspace.
inline const QString previewsOnAllWorkspaces = QStringLiteral("previewsOnAllWorkspaces");
inline const QString useSpareOutputs = QStringLiteral("useSpareOutputs");
/// The program's icon in the desktop's tray.
inline const QString showStatusIcon = QStringLiteral("showStatusIcon");
/// In the state store: the main window's frame, as QWidget::saveGeometry() writes it.
inline const QString mainWindowFrame = QStringLiteral("mainWindowFrame");

/// "previewFrame." followed by the display's id in upper case.
inline QString previewFrame(const QUuid& id)
{
    return QStringLiteral("previewFrame.") + id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace lumbra::SettingsKeys
