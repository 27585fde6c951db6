#pragma once

#include "display/VirtualDisplay.h"
#include "model/DisplayConfig.h"

#include <functional>
#include <memory>
#include <optional>

#include <QList>
#include <QRect>
#include <QSizeF>
#include <QUuid>
#include <QWidget>

class QAbstractButton;

namespace lumbra {

class ElidedLabel;

/// One display in the main window's list: its name, its size, rate and where the display server
/// has it, and the buttons that preview, edit and remove it. A saved display that could not be
/// created shows why, with a button that tries again in place of the preview; one being made
/// again with new settings says so, its buttons waiting meanwhile. While the focus is in it the
/// row is marked, and Delete removes, F2 edits and Up and Down ask for the next row.
class DisplayRow final : public QWidget {
    Q_OBJECT

public:
    explicit DisplayRow(std::shared_ptr<VirtualDisplay> display, QWidget* parent = nullptr);
    /// The row of a display that is not live: \a problem says why.
    DisplayRow(const DisplayConfig& config, const QString& problem, QWidget* parent = nullptr);
    /// The row of a display that is being made again with the values of \a config.
    static DisplayRow* applying(const DisplayConfig& config, QWidget* parent = nullptr);

    /// What the kind of a display means to the user, as its details' tooltip says it.
    /// What \a kind means to the user; with \a sizeMM (the size the display was made with, given
    /// where the server's own lists do not carry it) also where that size is found.
    static QString kindExplanation(DisplayKind kind, QSizeF sizeMM = {});
    /// details() of the display's config, name and place as the server tells them now.
    static QString details(const VirtualDisplay& display);
    /// "<w> × <h> @ <rate> · <server name> at <x>, <y>", leaving out what is not known.
    static QString details(const DisplayConfig& config, const QString& serverName,
                           const std::optional<QRect>& geometry);
    /// Who can use a display of \a kind, in a few words.
    static QString kindText(DisplayKind kind);
    /// "<w> × <h> @ <rate> · Not created".
    static QString unavailableDetails(const DisplayConfig& config);

    /// Null for a display that is not live.
    const std::shared_ptr<VirtualDisplay>& display() const { return m_display; }
    bool isApplying() const { return m_applying; }
    /// Asks the server again where the display is, as after the screens changed.
    void refreshDetails();
    const QUuid& id() const { return m_id; }
    /// Preview (or Retry), Edit and Remove, in tab order.
    const QList<QAbstractButton*>& buttons() const { return m_buttons; }
    /// Which of buttons() has the focus; -1 for none.
    int focusedButton() const;
    /// Whether the focus is on the row or one of its buttons, which marks it.
    bool hasFocusWithin() const;

signals:
    void previewClicked();
    void retryClicked();
    void editClicked();
    void removeClicked();
    /// Up (-1) or Down (+1) was pressed in the row.
    void stepRequested(int step);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DisplayRow(const DisplayConfig& config, QWidget* parent);
    void build(const DisplayConfig& config, const QString& detailText, const QString& problem);
    /// An action answered while the focus is in the row.
    void addKey(const QKeySequence& key, const std::function<void()>& action);

    const std::shared_ptr<VirtualDisplay> m_display;
    const bool m_applying = false;
    ElidedLabel* m_details = nullptr;
    QUuid m_id;
    QList<QAbstractButton*> m_buttons;
    bool m_marked = false;
};

} // namespace lumbra
