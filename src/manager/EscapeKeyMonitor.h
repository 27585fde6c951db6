#pragma once

#include <functional>

#include <QObject>

namespace lumbra {

/// Sees every press of Esc in the program, whatever the modifiers and whichever window has the
/// focus, before the window does. The handler says whether it used the press; a used press goes
/// no further, any other goes on as usual.
class EscapeKeyMonitor final : public QObject {
    Q_OBJECT

public:
    explicit EscapeKeyMonitor(std::function<bool()> handler, QObject* parent = nullptr);
    ~EscapeKeyMonitor() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool()> m_handler;
};

} // namespace lumbra
