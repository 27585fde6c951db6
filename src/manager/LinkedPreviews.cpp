#include "manager/LinkedPreviews.h"

#include "preview/DisplayAspect.h"
#include "preview/KeptEdge.h"
#include "preview/PreviewWindow.h"
#include "preview/PreviewWindowController.h"

#include <cmath>
#include <utility>

namespace lumbra {

LinkedPreviews::LinkedPreviews(OpenPreviews openPreviews) : m_openPreviews(std::move(openPreviews)) {}

void LinkedPreviews::arrange(const std::function<void()>& setFrames)
{
    const bool outer = !std::exchange(m_arranging, true);
    setFrames();
    if (outer)
        m_arranging = false;
}

void LinkedPreviews::resized(PreviewWindowController& source, bool last)
{
    if (!m_enabled || m_arranging)
        return;
    const QRect now = source.window().geometry();
    const int width = now.width();
    // The last step takes its anchors from the whole resize: a late answer of the window manager
    // can make one step look as if the other edge had moved.
    const QRect first = m_anchors.try_emplace(&source, now).first->second;
    const bool right = last ? KeptEdge::highKept(first.left(), first.right(), now.left(), now.right())
                                  .value_or(source.resizeAnchorsRight())
                            : source.resizeAnchorsRight();
    const bool bottom = last ? KeptEdge::highKept(first.top(), first.bottom(), now.top(), now.bottom())
                                   .value_or(source.resizeAnchorsBottom())
                             : source.resizeAnchorsBottom();
    arrange([&] {
        for (const QPointer<PreviewWindowController>& other : m_openPreviews()) {
            if (!other || other == &source || other->isInFullScreen())
                continue;
            // Anchored where the window was when the resize began, not where the window manager last
            // said it is: its answers to earlier steps may still be on their way.
            const QRect frame = m_anchors.try_emplace(other.data(), other->window().geometry()).first->second;
            const int height = DisplayAspect::roundedHeight(other->display()->config(), width);
            const int x = right ? frame.x() + frame.width() - width : frame.x();
            const int y = bottom ? frame.y() + frame.height() - height : frame.y();
            other->window().setFrame(QRect(x, y, width, height));
        }
    });
}

void LinkedPreviews::resizeEnded(PreviewWindowController& source)
{
    // The last step once more, from where the others began: the window manager's answers to the
    // steps before may come after the last request and leave a window one step behind.
    if (!m_anchors.empty())
        resized(source, true);
    m_anchors.clear();
}

void LinkedPreviews::moved(PreviewWindowController& source, double dx, double dy)
{
    if (!m_enabled || m_arranging)
        return;
    const QPoint delta(static_cast<int>(std::lround(dx)), static_cast<int>(std::lround(dy)));
    arrange([&] {
        for (const QPointer<PreviewWindowController>& other : m_openPreviews()) {
            if (!other || other == &source || other->isInFullScreen())
                continue;
            PreviewWindow& window = other->window();
            window.setAllowsUnconstrainedFrame(true);
            window.setFrame(window.geometry().translated(delta));
            window.setAllowsUnconstrainedFrame(false);
        }
    });
}

} // namespace lumbra
