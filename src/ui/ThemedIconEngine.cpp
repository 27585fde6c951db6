#include "ui/ThemedIconEngine.h"

#include <utility>

#include <QPainter>

namespace lumbra {

ThemedIconEngine::ThemedIconEngine(QStringList names, QIcon fallback)
    : m_names(std::move(names)), m_fallback(std::move(fallback))
{}

const QIcon& ThemedIconEngine::resolved()
{
    if (!m_looked) {
        m_looked = true;
        // Folded from the last name to the first, so that the first one the theme has wins.
        m_resolved = m_fallback;
        for (auto it = m_names.crbegin(); it != m_names.crend(); ++it)
            m_resolved = QIcon::fromTheme(*it, m_resolved);
    }
    return m_resolved;
}

void ThemedIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    resolved().paint(painter, rect, Qt::AlignCenter, mode, state);
}

QPixmap ThemedIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    // Asked in device pixels: a ratio of one, not the application's, keeps them so.
    return resolved().pixmap(size, 1.0, mode, state);
}

QPixmap ThemedIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale)
{
    // QIcon asks in device pixels; the icon underneath is asked in the same terms.
    return resolved().pixmap(size / scale, scale, mode, state);
}

QSize ThemedIconEngine::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return resolved().actualSize(size, mode, state);
}

QList<QSize> ThemedIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state)
{
    return resolved().availableSizes(mode, state);
}

QString ThemedIconEngine::iconName()
{
    return resolved().name();
}

QString ThemedIconEngine::key() const
{
    return QStringLiteral("lumbra-themed");
}

QIconEngine* ThemedIconEngine::clone() const
{
    return new ThemedIconEngine(*this);
}

} // namespace lumbra
