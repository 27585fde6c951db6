#pragma once

#include "model/DisplayConfig.h"

#include <cstddef>

#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>

class QVBoxLayout;

namespace lumbra {

class DisplayListArea;
class DisplayManager;
class DisplayRow;

/// The rows of the main page's display list, shown in a DisplayListArea: one per listed display,
/// live or not, with dividers between them, rebuilt whenever the manager's list changes. Preview,
/// Retry and Remove go to the manager, Edit is asked of the page. The focus moves between rows
/// with Up and Down, stays in the list when its row is removed, and Tab goes through the rows'
/// buttons in the order they are shown.
class DisplayListView final : public QWidget {
    Q_OBJECT

public:
    /// Displays that could not be created get rows up to this many; the rest are counted.
    static constexpr std::size_t maximumUnavailableRows = 20;

    /// Shows itself in \a area.
    DisplayListView(DisplayManager& manager, DisplayListArea& area);

    /// Tab comes to the rows from \a before and goes on to \a after, which also takes the focus when
    /// the last row goes while it has it.
    void setTabNeighbours(QWidget* before, QWidget* after);
    /// Makes the rows again from the manager's list.
    void rebuild();
    /// Each row asks again where its display is: the screens were rearranged, or it was moved.
    void refreshDetails();
    /// Gives the focus to the first button of \a id's row; false when it has none.
    bool focusRow(const QUuid& id);

    /// The rows as listed.
    QList<DisplayRow*> rows() const;

signals:
    /// A row's Edit (or F2) was pressed.
    void editRequested(const DisplayConfig& config);

private:
    /// Removes \a row's display; when the focus was in it, the row that takes its place gets it.
    void removeRow(DisplayRow* row);
    /// Moves the focus from \a row by \a step rows, to the button in the same place.
    void stepFrom(DisplayRow* row, int step);
    /// Gives the focus to \a row's button at \a button and scrolls the row into view.
    void focusRowButton(DisplayRow* row, int button);

    QPointer<DisplayManager> m_manager;
    DisplayListArea& m_area;
    QVBoxLayout* m_rows = nullptr;
    QPointer<QWidget> m_before;
    QPointer<QWidget> m_after;
};

} // namespace lumbra
