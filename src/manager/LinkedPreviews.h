#pragma once

#include <functional>
#include <map>
#include <vector>

#include <QPointer>
#include <QRect>

namespace lumbra {

class PreviewWindowController;

/// Linked previews: while the switch is on, a resize by the user of one preview gives every other
/// one not in full screen its width (each keeping its proportions and the edges the user keeps),
/// and a move by the user carries the others along. The frames it sets are nobody's resize.
class LinkedPreviews final {
public:
    using OpenPreviews = std::function<std::vector<QPointer<PreviewWindowController>>()>;

    explicit LinkedPreviews(OpenPreviews openPreviews);

    void setEnabled(bool enabled) { m_enabled = enabled; }
    /// A step of a resize by the user of \a source. \a last: the resize has ended, its anchors
    /// come from the whole of it.
    void resized(PreviewWindowController& source, bool last = false);
    /// The resize by the user of \a source has ended.
    void resizeEnded(PreviewWindowController& source);
    /// The user dragged \a source by (\a dx, \a dy).
    void moved(PreviewWindowController& source, double dx, double dy);

    /// Runs \a setFrames as an arrangement: the frames it sets are nobody's resize or move, so no
    /// preview follows them.
    void arrange(const std::function<void()>& setFrames);
    /// True while an arrangement runs.
    bool isArranging() const { return m_arranging; }

private:
    OpenPreviews m_openPreviews;
    bool m_enabled = true;
    bool m_arranging = false;
    /// During a linked resize: each preview's frame when it began (the resized one's at its first
    /// step).
    std::map<const PreviewWindowController*, QRect> m_anchors;
};

} // namespace lumbra
