#pragma once

#include <QIcon>
#include <QWidget>

namespace lumbra {

/// An icon on its own, a small square of the style's icon size. It is drawn from the icon each time
/// it paints, so a themed icon is looked up only once the label is first seen.
class IconLabel final : public QWidget {
    Q_OBJECT

public:
    explicit IconLabel(QIcon icon, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    const QIcon& icon() const { return m_icon; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QIcon m_icon;
};

} // namespace lumbra
