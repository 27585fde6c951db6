#pragma once

#include <functional>

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

namespace lumbra {

/// The keys and the double-click a preview answers: the Menu key and Shift+F10 ask for the
/// context menu, F11 and a double-click with the left button on the picture toggle full screen.
/// It watches the window (keys reach it from whichever child has the focus) and the picture (the
/// double-click, and the menu request the window system makes of the Menu key) as an event filter.
class PreviewShortcuts final : public QObject {
    Q_OBJECT

public:
    PreviewShortcuts(QWidget& window, QWidget& picture, QObject* parent = nullptr);

    /// Where a menu asked for from the keyboard opens: at the pointer while it is over the picture,
    /// else at the picture's centre; in global coordinates.
    static QPoint menuPosition(const QWidget& picture);

    // Set by the owner; unset ones are skipped, and the key or click is still taken.
    std::function<void(QPoint globalPosition)> onMenuRequested;
    std::function<void()> onFullScreenToggled;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void requestMenu();
    void toggleFullScreen();

    QPointer<QWidget> m_picture;
};

} // namespace lumbra
