#include "ui/Translations.h"

#include <memory>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace lumbra {

namespace {

// Marks the translators install() made, so uninstall() takes these and no others.
constexpr QLatin1String translatorName("lumbra.translations");

/// The catalogue \a name for \a language in \a directory, or null when there is none.
std::unique_ptr<QTranslator> loadCatalogue(const QLocale& language, const QString& name,
                                           const QString& directory)
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(language, name, QStringLiteral("_"), directory))
        return nullptr;
    translator->setObjectName(translatorName);
    return translator;
}

/// Installs \a translator on \a app, which owns it from then on.
void installOwned(QCoreApplication& app, std::unique_ptr<QTranslator> translator)
{
    translator->setParent(&app);
    QCoreApplication::installTranslator(translator.release());
}

} // namespace

bool Translations::install(QCoreApplication& app, const QLocale& locale)
{
    uninstall(app);
    for (const QString& name : locale.uiLanguages()) {
        const QLocale language(name);
        if (language.language() == QLocale::English)
            return false;
        std::unique_ptr<QTranslator> own =
            loadCatalogue(language, QStringLiteral("lumbra"), QStringLiteral(":/i18n"));
        if (!own)
            continue;
        // Qt's go in first: the translator installed last is asked first.
        if (auto qt = loadCatalogue(language, QStringLiteral("qtbase"),
                                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            installOwned(app, std::move(qt));
        installOwned(app, std::move(own));
        return true;
    }
    return false;
}

void Translations::uninstall(QCoreApplication& app)
{
    // A translator removes itself from the application when it is deleted.
    qDeleteAll(app.findChildren<QTranslator*>(translatorName, Qt::FindDirectChildrenOnly));
}

} // namespace lumbra
