#pragma once

#include <optional>

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace lumbra {

/// The bar under the list that says which display was removed last and offers to undo it; hidden
/// while no removal can be undone. The name is shown as ElidedLabel shows names, cut to the room
/// the sentence leaves it. Ctrl+Z (the platform's undo key) undoes as well, from anywhere in the
/// window, unless the focused field has an edit of its own to undo.
class UndoBar final : public QWidget {
    Q_OBJECT

public:
    explicit UndoBar(QWidget* parent = nullptr);

    /// Shows the bar for the display named \a name, or hides it without one.
    void setRemovedName(const std::optional<QString>& name);
    /// The sentence as shown.
    QString text() const;
    QPushButton& undoButton() const { return *m_undo; }

signals:
    void undoClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateText();

    QString m_name;
    QLabel* m_label = nullptr;
    QPushButton* m_undo = nullptr;
};

} // namespace lumbra
