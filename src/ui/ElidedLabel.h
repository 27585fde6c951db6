#pragma once

#include <QLabel>

namespace lumbra {

/// A one-line label cut with "…" where its text is wider than its room; the whole text is then its
/// tooltip, before the label's own note if it has one. Text the user typed (a display's name) is
/// shown isolated from the text around it, so that direction marks inside cannot reorder the row,
/// with control characters left out; the program's own lines, whose outside parts are made safe
/// already, are shown as they are.
class ElidedLabel final : public QLabel {
    Q_OBJECT

public:
    /// A label of text the user typed.
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);
    /// A label of the program's own \a text.
    static ElidedLabel* composed(const QString& text, QWidget* parent = nullptr);

    /// The text as given.
    const QString& fullText() const { return m_fullText; }
    void setFullText(const QString& text);
    /// The tooltip the label has whether it is cut or not.
    void setNote(const QString& note);
    /// \a text as this label shows it in \a width pixels of \a metrics.
    static QString shown(const QString& text, const QFontMetrics& metrics, int width);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    ElidedLabel(const QString& text, bool typed, QWidget* parent);
    /// The text without what is never shown.
    QString visibleText() const;
    void updateShownText();

    QString m_fullText;
    QString m_note;
    bool m_typed = true;
};

} // namespace lumbra
