#pragma once

#include <QLabel>

namespace lumbra {

/// Secondary text in a smaller font and the dimmed text colour: notes and detail lines. Plain
/// text, wrapped at the available width.
class CaptionLabel final : public QLabel {
    Q_OBJECT

public:
    explicit CaptionLabel(const QString& text, QWidget* parent = nullptr);

    /// Shows the text in the red kept for what went wrong, instead of dimmed.
    void showAsProblem();
    /// Gives \a label a caption's smaller font and dimmed colour, as for a line cut to its room.
    static void applyLook(QLabel& label);
};

} // namespace lumbra
