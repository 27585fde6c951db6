#pragma once

#include <QStringList>
#include <QWidget>

class QVBoxLayout;

namespace lumbra {

/// A tinted box of warnings in the main window, one paragraph each, selectable so that a path or a
/// reason can be copied; hidden while there is nothing to say. It may offer to dismiss them.
class NoticePanel final : public QWidget {
    Q_OBJECT

public:
    explicit NoticePanel(bool dismissable, QWidget* parent = nullptr);

    void setTexts(const QStringList& texts);
    const QStringList& texts() const { return m_texts; }

signals:
    void dismissed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList m_texts;
    QVBoxLayout* m_paragraphs = nullptr;
};

} // namespace lumbra
