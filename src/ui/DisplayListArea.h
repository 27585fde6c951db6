#pragma once

#include <QScrollArea>

namespace lumbra {

/// The scrolling part of the main window that holds the display rows. It asks for room for the
/// whole list, so a window with space to spare shows every row, and gives in down to a few rows
/// when the screen is short of room; the rest is reached by scrolling.
class DisplayListArea final : public QScrollArea {
    Q_OBJECT

public:
    /// The height kept for the list however short the screen, in pixels.
    static constexpr int minimumListHeight = 120;

    explicit DisplayListArea(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace lumbra
