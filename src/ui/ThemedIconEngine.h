#pragma once

#include <QIcon>
#include <QIconEngine>
#include <QStringList>

namespace lumbra {

/// An icon from the desktop's icon theme, looked up the first time it is drawn or measured, with
/// a fallback for when the theme has none of the names. The first lookup reads the theme's index
/// files, which costs a start milliseconds; an icon of a widget that is never shown costs nothing.
class ThemedIconEngine final : public QIconEngine {
public:
    /// \a names are tried in order, best first.
    ThemedIconEngine(QStringList names, QIcon fallback);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QString iconName() override;
    bool isNull() override { return false; }
    QString key() const override;
    QIconEngine* clone() const override;

private:
    const QIcon& resolved();

    QStringList m_names;
    QIcon m_fallback;
    QIcon m_resolved;
    bool m_looked = false;
};

} // namespace lumbra
