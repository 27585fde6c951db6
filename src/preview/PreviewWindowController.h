#pragma once

#include "capture/CaptureContext.h"
#include "display/VirtualDisplay.h"
#include "model/SettingsStore.h"
#include "platform/PointerButtons.h"
#include "platform/WindowHints.h"
#include "preview/ScreenSource.h"
#include "preview/StackingLevel.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QSizeF>
#include <QString>

class QMenu;

namespace lumbra {

class DisplayPreviewView;
class PreviewShortcuts;
class PreviewWindow;
class PreviewWindowStates;
class TitleOverlayView;

/// One display's preview: owns its window, the capture view that fills it and the title strip
/// over the view's top. It picks the first frame (the one remembered for the display, or a
/// cascade from the primary screen's top-right), remembers the frame as the window moves, resizes
/// and closes, tracks which edges a resize by the user is anchored to, and tells its owner about
/// the user's resizes and moves, activation and closing.
///
/// All frames and deltas are in desktop coordinates: origin at the top-left of the virtual
/// desktop, y growing downwards.
class PreviewWindowController final : public QObject {
    Q_OBJECT

public:
    static constexpr qreal contentWidth = 480;
    /// A remembered frame narrower than this is ignored.
    static constexpr qreal minimumRememberedWidth = 80;
    static constexpr int placementRightMargin = 40;
    static constexpr int placementTopMargin = 80;
    static constexpr int cascadeStep = 30;
    /// A new preview's default place steps through this many places by the display's serial.
    static constexpr int cascadeLength = 6;
    /// Reset steps through this many places by the position in the list.
    static constexpr int resetCascadeLength = 8;
    /// Space between a new preview and the main window it is placed beside.
    static constexpr int besideGap = 8;
    /// The narrowest a new preview is made to fit beside the main window.
    static constexpr int minimumBesideWidth = 200;

    /// Builds the window at its first frame and starts capturing \a display; the window is shown
    /// by show(). \a context, \a store, \a pointer and \a screens must outlive the controller.
    PreviewWindowController(std::shared_ptr<VirtualDisplay> display, CaptureContext& context,
                            SettingsStore& store, PointerButtons& pointer, const ScreenSource& screens,
                            QObject* parent = nullptr);
    ~PreviewWindowController() override;

    const std::shared_ptr<VirtualDisplay>& display() const { return m_display; }
    PreviewWindow& window() const { return *m_window; }
    DisplayPreviewView& previewView() const { return *m_previewView; }
    TitleOverlayView& titleOverlay() const { return *m_titleOverlay; }

    /// 480 points wide, as high as the display's proportions make it, not rounded.
    QSizeF contentSize() const { return m_contentSize; }
    /// "<name> — <width>×<height>".
    const QString& title() const { return m_title; }
    /// The settings key the frame is remembered under.
    QString frameKey() const;

    StackingLevel level() const { return m_level; }
    void setLevel(StackingLevel level);

    /// Where the window manager is asked for the window's states and proportions; null: the
    /// toolkit only. Set before the window is first shown; must outlive the controller.
    void setWindowHints(WindowHints* hints);
    /// Out of the task bar and pager and on every workspace, or back to ordinary.
    void setOnAllWorkspaces(bool all);

    /// Brings the window up: shown, raised and activated.
    void show();
    /// Shows or hides the title strip with its buttons, faded when \a animated.
    void setChromeVisible(bool visible, bool animated);
    /// Remembers the window's frame, unless it is in full screen or not visible.
    void saveFrame();
    /// Moves the window back near the top-left of the first screen a person sees (see
    /// ScreenSource) when it is mostly off all of them (ScreenFit::rescued); the size stays.
    void ensureOnScreen();

    bool isInFullScreen() const { return savedFrame.has_value(); }
    /// Covers the whole of \a screen, above other windows, without border or title strip. Moving
    /// on to another screen keeps the frame and level from before the first.
    void enterFullScreen(QScreen* screen);
    /// Leaves full screen for the frame and level from before it; nothing when not in full screen.
    void exitFullScreen();
    /// Keep on top, or no longer.
    void toggleFloating();
    /// Leaves full screen, or covers the screen the window is on (most of it, and never the
    /// preview's own display), as the context menu would.
    void toggleFullScreen();
    /// Of the screens the context menu offers for full screen, the one that holds most of the
    /// window, else the first; null when none is offered.
    QScreen* screenOfWindow() const;
    /// Starts the capture again at once.
    void reconnect();
    /// Out of full screen, floating, at the place of list position \a index on the primary screen.
    void resetToDefaultPlacement(int index);
    /// A preview at its default place (not a remembered frame) that overlaps \a area (the main
    /// window) moves to the first cascade place from its own that does not, else beside \a area
    /// on the same screen, smaller where the free strip is narrower (down to minimumBesideWidth);
    /// where neither fits wholly on the screen it stays where it was.
    void keepClearOf(const QRect& area);

    /// The context menu, built afresh: keep on top, leaving or entering full screen, reconnect.
    QMenu* makeContextMenu();

    /// The display number of a screen, or nothing; set by the owner (none: no screen has one).
    std::function<std::optional<std::uint32_t>(const QScreen*)> screenNumber;
    /// The name the user knows a screen by; set by the owner (none: Qt's name).
    std::function<QString(const QScreen*)> screenName;

    /// The frame as of the last move or resize.
    const QRect& lastFrame() const { return m_lastFrame; }
    /// The resize by the user in progress keeps the right edge (else the left) in place.
    bool resizeAnchorsRight() const { return m_resizeAnchorsRight; }
    /// The resize by the user in progress keeps the bottom edge (else the top) in place.
    bool resizeAnchorsBottom() const { return m_resizeAnchorsBottom; }

    // Set by the owner; unset ones are skipped.
    /// Once, when the window is about to close, after its frame is remembered and its capture ended.
    std::function<void()> onClose;
    /// After every step of a resize by the user.
    std::function<void(PreviewWindowController&)> onUserResize;
    /// When the user drags the window by (dx, dy) points; y grows downwards.
    std::function<void(PreviewWindowController&, double dx, double dy)> onUserMove;
    /// When the window becomes the active window.
    std::function<void(PreviewWindowController&)> onBecameKey;

    // Full-screen state; the preview is in full screen exactly while savedFrame is present.
    /// The frame before full screen.
    std::optional<QRect> savedFrame;
    /// The level before full screen.
    StackingLevel savedLevel = StackingLevel::KeptOnTop;
    /// The display number of the screen a full-screen preview covers.
    std::optional<std::uint32_t> fullScreenDisplayID;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void wireCallbacks();
    void placeFirstFrame();
    bool placeAtRememberedFrame();
    void placeByDefault();
    /// The top-left corner of cascade place \a step on \a area, from its top-right.
    QPoint cascadeCorner(const QRect& area, int step) const;
    void frameChanged();
    void handleResize(const QRect& frame, const QRect& previous);
    void handleMove(const QRect& frame, const QRect& previous);
    void handleClose();

    const std::shared_ptr<VirtualDisplay> m_display;
    SettingsStore& m_store;
    const ScreenSource& m_screens;
    std::unique_ptr<PreviewWindow> m_window;
    std::unique_ptr<PreviewWindowStates> m_states; // watches m_window, so declared after it
    QPointer<QMenu> m_menu;                        // the last context menu; replaced by the next
    DisplayPreviewView* m_previewView;             // the window's content, owned by the window
    TitleOverlayView* m_titleOverlay;              // a child of the preview view
    PreviewShortcuts* m_shortcuts;                 // a child of this controller
    QSizeF m_contentSize;
    QString m_title;
    StackingLevel m_level = StackingLevel::Normal;
    QRect m_lastFrame;
    bool m_resizeAnchorsRight = false;
    bool m_resizeAnchorsBottom = false;
    bool m_closed = false;
    bool m_atDefaultPlace = false;
};

} // namespace lumbra
