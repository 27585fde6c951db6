#pragma once

#include "capture/CaptureContext.h"
#include "display/VirtualDisplay.h"
#include "manager/LinkedPreviews.h"
#include "model/SettingsStore.h"
#include "platform/PointerButtons.h"
#include "platform/WindowHints.h"
#include "preview/PreviewWindowController.h"
#include "preview/ScreenSource.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QAction>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>

namespace lumbra {

class ScreenLookup;

/// The open previews, one per display: opening one with the switches that reach every preview
/// (borders, all workspaces, the commands), closing one quietly, and what concerns all of them
/// (full screen left on Esc or when its screen goes, reset to the default places).
class PreviewRegistry final : public QObject {
    Q_OBJECT

public:
    /// What previews are made with; \a capture and \a pointer may be null, and then no preview
    /// opens. Everything must outlive the registry.
    struct Needs {
        CaptureContext* capture;
        SettingsStore& store;
        PointerButtons* pointer;
        const ScreenSource& screens;
        WindowHints* hints;
        const ScreenLookup& screenLookup;
        /// The area a new preview is placed clear of when it can be (the main window); unset or
        /// nothing: none.
        std::function<std::optional<QRect>()> keptFree = {};
    };

    explicit PreviewRegistry(Needs needs, QObject* parent = nullptr);
    ~PreviewRegistry() override;

    /// Shows the preview of \a display, opening it when there is none.
    void open(const std::shared_ptr<VirtualDisplay>& display);
    /// The open preview of \a id, or null.
    PreviewWindowController* find(const QUuid& id) const;
    std::size_t count() const { return m_previews.size(); }
    /// The preview of \a id has closed and leaves the registry.
    void closed(const QUuid& id);
    /// Closes the preview of \a id without being told back, if it has one.
    void closeQuietly(const QUuid& id);
    void exitAllFullScreen();
    /// The open previews, safe to walk while they change the registry.
    std::vector<QPointer<PreviewWindowController>> openPreviews() const;

    LinkedPreviews& linked() { return m_linked; }
    const LinkedPreviews& linked() const { return m_linked; }
    const std::optional<QUuid>& lastActiveID() const { return m_lastActiveID; }
    void setLastActiveID(std::optional<QUuid> id) { m_lastActiveID = std::move(id); }

    void setActions(const QList<QAction*>& actions);
    void setBordersShown(bool shown);
    void setOnAllWorkspaces(bool all);

    /// Each preview of \a displays back to the default place of its position in the list.
    void resetPlaces(const std::vector<std::shared_ptr<VirtualDisplay>>& displays);
    /// Esc: when any preview is in full screen, all of them leave it and the press is used (true).
    bool leaveFullScreenOnEscape();
    /// After the screens changed: full-screen previews follow their screen or leave full screen
    /// when it is gone, the others are brought back into view.
    void followScreens();

signals:
    /// A display's preview should open.
    void previewRequested(QUuid id);
    /// Every full-screen preview should leave full screen.
    void fullScreenExitRequested();
    /// The preview of \a id should close without calling back.
    void previewCloseRequested(QUuid id);

private:
    void wire(PreviewWindowController& controller, const QUuid& id);

    Needs m_needs;
    QList<QPointer<QAction>> m_actions;
    bool m_bordersShown = false;
    bool m_onAllWorkspaces = false;
    std::optional<QUuid> m_lastActiveID;
    // Before the previews, so that it outlives every one.
    LinkedPreviews m_linked;
    std::map<QUuid, std::unique_ptr<PreviewWindowController>> m_previews;
};

} // namespace lumbra
