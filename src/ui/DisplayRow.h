#pragma once

#include "display/VirtualDisplay.h"

#include <functional>
#include <memory>

#include <QWidget>

namespace lumbra {

/// One live display in the main window's list: its name, its size, rate and display number, and
/// the buttons that preview, edit and remove it.
class DisplayRow final : public QWidget {
    Q_OBJECT

public:
    explicit DisplayRow(std::shared_ptr<VirtualDisplay> display, QWidget* parent = nullptr);

    /// "<w> × <h> @ <rate> · Display ID <n>".
    static QString details(const VirtualDisplay& display);

    const std::shared_ptr<VirtualDisplay>& display() const { return m_display; }

signals:
    void previewClicked();
    void editClicked();
    void removeClicked();

private:
    const std::shared_ptr<VirtualDisplay> m_display;
};

} // namespace lumbra
