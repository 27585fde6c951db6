/*
 * Keeps the rows inside the scroll area in step with the manager's list of displays by throwing
 * them all away and building them again on each change. Row buttons call back into the manager or
 * ask for the edit sheet; removing a display makes the manager announce a change, which rebuilds
 * the rows while the click is still being handled. The layout is the only record of the rows, so
 * focus and stepping look them up there afresh.
 */
#include "ui/DisplayListView.h"

#include "manager/DisplayManager.h"
#include "ui/CaptionLabel.h"
#include "ui/DisplayListArea.h"
#include "ui/DisplayRow.h"
#include "ui/Divider.h"

#include <algorithm>
#include <vector>

#include <QAbstractButton>
#include <QLabel>
#include <QVBoxLayout>

namespace lumbra {

DisplayListView::DisplayListView(DisplayManager& manager, DisplayListArea& area)
    : QWidget(&area), m_manager(&manager), m_area(area)
{
    m_rows = new QVBoxLayout(this);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    // Rows keep their natural height at the top; spare room stays below them.
    m_rows->setAlignment(Qt::AlignTop);
    area.setWidget(this);
    // Later changes arrive here; the first fill is left to the owner, which calls rebuild itself.
    connect(&manager, &DisplayManager::displaysChanged, this, &DisplayListView::rebuild);
}

// Only stores the two widgets. The tab order is set in rebuild, so call this before the first one.
void DisplayListView::setTabNeighbours(QWidget* before, QWidget* after)
{
    m_before = before;
    m_after = after;
}

void DisplayListView::rebuild()
{
    // takeAt hands over the layout item, which is deleted at once, but its widget may be the row
    // whose click led here, so it is hidden now and deleted later from the event loop.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    if (!m_manager)
        return;
    const auto& displays = m_manager->listedDisplays();
    if (displays.empty()) {
        auto* empty = new QLabel(tr("No displays yet"));
        empty->setObjectName(QStringLiteral("empty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setMinimumHeight(60);
        empty->setForegroundRole(QPalette::PlaceholderText);
        m_rows->addWidget(empty);
        return;
    }
    // Rows for every live display, but not for thousands that could not be created: each row is a
    // handful of widgets, and the list would grow past any screen.
    std::vector<const DisplayManager::ListedDisplay*> shown;
    std::size_t hidden = 0;
    std::size_t unavailableShown = 0;
    // The cap counts only entries that are neither live nor applying, so a live display listed
    // after many failed ones still gets its row. With a cap of 3 and five failed entries, three
    // are shown and hidden ends at 2.
    for (const DisplayManager::ListedDisplay& entry : displays) {
        const bool unavailable = !entry.live && !entry.applying;
        if (unavailable && unavailableShown == maximumUnavailableRows)
            ++hidden;
        else
            shown.push_back(&entry);
        if (unavailable && unavailableShown < maximumUnavailableRows)
            ++unavailableShown;
    }
    // Needs at least one shown entry, which holds for a non-empty list as long as the cap is above
    // zero. The id marks the row that gets no divider after it.
    const QUuid lastID = shown.back()->config.id;
    QWidget* previous = m_before;
    for (const DisplayManager::ListedDisplay* shownEntry : shown) {
        const DisplayManager::ListedDisplay& entry = *shownEntry;
        const DisplayConfig config = entry.config;
        // Applying is tested before live, so an entry with both set gets the applying row.
        auto* row = entry.applying ? DisplayRow::applying(*entry.applying)
                    : entry.live   ? new DisplayRow(entry.live)
                                   : new DisplayRow(config, entry.problem);
        // The click handler holds only a weak reference: it does not keep the display alive, and a
        // click after the display is gone does nothing.
        const std::weak_ptr<VirtualDisplay> weak = entry.live;
        connect(row, &DisplayRow::previewClicked, this, [this, weak] {
            if (const auto shown = weak.lock(); shown && m_manager)
                m_manager->openPreview(shown);
        });
        // By id: the manager's list may change before the click is handled.
        connect(row, &DisplayRow::retryClicked, this, [this, id = config.id] {
            if (m_manager)
                m_manager->retryDisplay(id);
        });
        // The lambda carries its own copy of the configuration, as the list entry it came from may
        // be gone by the time of the click.
        connect(row, &DisplayRow::editClicked, this, [this, config] { emit editRequested(config); });
        connect(row, &DisplayRow::removeClicked, this, [this, row] { removeRow(row); });
        connect(row, &DisplayRow::stepRequested, this, [this, row](int step) { stepFrom(row, step); });
        m_rows->addWidget(row);
        // The rows are made after the controls above and the bar below; Tab goes through them in
        // the order they are shown.
        for (QAbstractButton* button : row->buttons()) {
            if (previous)
                QWidget::setTabOrder(previous, button);
            previous = button;
        }
        if (config.id != lastID)
            m_rows->addWidget(new Divider);
    }
    if (previous && m_after)
        QWidget::setTabOrder(previous, m_after);
    if (hidden > 0) {
        auto* more =
            new CaptionLabel(tr("%1 more saved displays could not be created either. They are kept and "
                                "saved, and listed here as the ones above are removed.")
                                 .arg(hidden));
        more->setObjectName(QStringLiteral("moreUnavailable"));
        m_rows->addWidget(more);
    }
}

void DisplayListView::refreshDetails()
{
    for (DisplayRow* row : rows())
        row->refreshDetails();
}

// Dividers and the text labels share the layout and are skipped by the cast, so indexes here count
// display rows only. Rows awaiting deletion have already left the layout.
QList<DisplayRow*> DisplayListView::rows() const
{
    QList<DisplayRow*> found;
    for (int i = 0; i < m_rows->count(); ++i) {
        if (auto* row = qobject_cast<DisplayRow*>(m_rows->itemAt(i)->widget()))
            found.append(row);
    }
    return found;
}

bool DisplayListView::focusRow(const QUuid& id)
{
    for (DisplayRow* row : rows()) {
        if (row->id() == id) {
            focusRowButton(row, 0);
            return true;
        }
    }
    return false;
}

void DisplayListView::removeRow(DisplayRow* row)
{
    if (!m_manager)
        return;
    // Focus, place and button are read before the removal, since afterwards the row is no longer
    // in the list.
    const bool focused = row->hasFocusWithin();
    const int place = static_cast<int>(rows().indexOf(row));
    const int button = std::max(0, row->focusedButton());
    // The list is rebuilt within: row is gone from it, though not yet deleted.
    m_manager->removeDisplay(row->id());
    if (!focused)
        return;
    // The row that moved up into the place gets the focus, or the new last row. Of three rows,
    // removing index 1 focuses index 1 again, while removing index 2 gives min(2, 1) = 1. With no
    // rows left it goes to the widget after the list.
    const QList<DisplayRow*> left = rows();
    if (!left.isEmpty())
        focusRowButton(left[std::min(place, static_cast<int>(left.size()) - 1)], button);
    else if (m_after)
        m_after->setFocus(Qt::OtherFocusReason);
}

// The button index must exist in the row. Scrolling follows the focus, so that the whole row comes
// into view and not just its button.
void DisplayListView::focusRowButton(DisplayRow* row, int button)
{
    row->buttons()[button]->setFocus(Qt::OtherFocusReason);
    m_area.ensureWidgetVisible(row, 0, 0);
}

void DisplayListView::stepFrom(DisplayRow* row, int step)
{
    const QList<DisplayRow*> all = rows();
    const qsizetype to = all.indexOf(row) + step;
    // Stepping stops at either end instead of wrapping round: from the first row a step of -1
    // leaves the focus where it is.
    if (to < 0 || to >= all.size())
        return;
    focusRowButton(all[to], std::max(0, row->focusedButton()));
}

} // namespace lumbra
