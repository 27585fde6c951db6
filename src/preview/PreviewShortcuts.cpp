#include "preview/PreviewShortcuts.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>

namespace lumbra {

PreviewShortcuts::PreviewShortcuts(QWidget& window, QWidget& picture, QObject* parent)
    : QObject(parent), m_picture(&picture)
{
    window.installEventFilter(this);
    picture.installEventFilter(this);
}

QPoint PreviewShortcuts::menuPosition(const QWidget& picture)
{
    const QPoint pointer = QCursor::pos();
    if (picture.rect().contains(picture.mapFromGlobal(pointer)))
        return pointer;
    return picture.mapToGlobal(QPoint(picture.width() / 2, picture.height() / 2));
}

bool PreviewShortcuts::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (key->key() == Qt::Key_Menu && modifiers == Qt::NoModifier) {
            requestMenu();
            return true;
        }
        if (key->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier) {
            requestMenu();
            return true;
        }
        if (key->key() == Qt::Key_F11 && modifiers == Qt::NoModifier) {
            // Held down, the key would flicker between the two.
            if (!key->isAutoRepeat())
                toggleFullScreen();
            return true;
        }
        break;
    }
    case QEvent::ContextMenu:
        // On X11 the Menu key also comes as a menu request at the picture's centre; it opens where
        // Shift+F10 does. A right click keeps its own place.
        if (watched == m_picture &&
            static_cast<QContextMenuEvent*>(event)->reason() != QContextMenuEvent::Mouse) {
            requestMenu();
            return true;
        }
        break;
    case QEvent::MouseButtonDblClick:
        // Taken here, so the picture does not see it as a second press that starts a drag.
        if (watched == m_picture && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            toggleFullScreen();
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void PreviewShortcuts::requestMenu()
{
    if (m_picture && onMenuRequested)
        onMenuRequested(menuPosition(*m_picture));
}

void PreviewShortcuts::toggleFullScreen()
{
    // A copy: leaving or entering full screen may lead the owner to replace the callback.
    if (const std::function<void()> callback = onFullScreenToggled)
        callback();
}

} // namespace lumbra
