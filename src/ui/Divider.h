#pragma once

#include <QFrame>

namespace lumbra {

/// The thin sunken line that parts the main page's switches from the list, and row from row.
class Divider final : public QFrame {
    Q_OBJECT

public:
    explicit Divider(QWidget* parent = nullptr);
};

} // namespace lumbra
