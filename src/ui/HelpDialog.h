#pragma once

#include <QDialog>

namespace lumbra {

/// The user guide, read in the program: the users' part of the README, which is built in.
class HelpDialog final : public QDialog {
    Q_OBJECT

public:
    explicit HelpDialog(QWidget* parent = nullptr);

    /// The part of \a readme between its user-guide marks; the whole text when they are missing.
    static QString userGuide(const QString& readme);
    /// The built-in README.
    static QString readme();
};

} // namespace lumbra
