#pragma once

#include <QLocale>

class QCoreApplication;

namespace lumbra {

/// The program's texts in the user's language: the catalogues built into the program under
/// ":/i18n", and Qt's own for the same language so that standard buttons match them.
class Translations final {
public:
    Translations() = delete;

    /// Installs on \a app the translation for the first of \a locale's UI languages that has one,
    /// with Qt's own for that language where Qt's are installed, in place of any installed earlier
    /// by this class. English, the language the texts are written in, ends the search. Returns
    /// whether a translation of the program's texts was found. Call it before any widget is made:
    /// the widgets take their texts when they are built.
    static bool install(QCoreApplication& app, const QLocale& locale = QLocale());
    /// Removes and deletes the translators install() put on \a app.
    static void uninstall(QCoreApplication& app);
};

} // namespace lumbra
