#pragma once

#include <QLabel>

namespace lumbra {

/// A one-line label of text the user typed (a display's name): shown isolated from the text around
/// it, so that direction marks inside cannot reorder the row, with control characters left out,
/// and cut with "…" where it is wider than its room; the whole text is then its tooltip.
class ElidedLabel final : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);

    /// The text as given.
    const QString& fullText() const { return m_fullText; }
    /// \a text as this label shows it in \a width pixels of \a metrics.
    static QString shown(const QString& text, const QFontMetrics& metrics, int width);
    /// \a text as this label shows it, isolated and without control characters, for a line of
    /// other text; cut with "…" after \a maximumLength characters when that is not negative.
    static QString isolated(const QString& text, qsizetype maximumLength = -1);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateShownText();

    QString m_fullText;
};

} // namespace lumbra
