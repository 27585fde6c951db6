#pragma once

#include <QWidget>

namespace lumbra {

class PreviewWindow;

/// A strip along one edge or a corner of a preview window where a left-button press starts
/// resizing the window. It paints nothing; the content below shows through.
class ResizeGrip final : public QWidget {
    Q_OBJECT

public:
    ResizeGrip(Qt::Edges edges, PreviewWindow& window);

    Qt::Edges edges() const { return m_edges; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const Qt::Edges m_edges;
    PreviewWindow& m_window;
};

} // namespace lumbra
