/*
 * Checks that installing a locale's catalogue changes the texts the program looks up, and that
 * uninstalling brings the English ones back. The state under test is the application's list of
 * translators, shared by the whole process, so the order of install, lookup and uninstall decides
 * each result. Tests that expect German are skipped in a build without catalogues, while the
 * locales that fall back to English are checked in either build.
 */
#include "ui/Translations.h"

#include "capture/CaptureLifecycle.h"
#include "model/TileLayout.h"
#include "ui/DisplaySettingsFields.h"
#include "ui/NewDisplayForm.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTranslator>

#include <ostream>
#include <string>

#include <gtest/gtest.h>

using namespace lumbra;

namespace {

// Built without lrelease, the program has no catalogues and every locale gets the English texts.
#ifdef LUMBRA_WITH_TRANSLATIONS
constexpr bool catalogueBuiltIn = true;
#else
constexpr bool catalogueBuiltIn = false;
#endif

/// The application's translators are shared by every test in the process, so each test leaves
/// none of its own behind.
class TranslationsTest : public ::testing::Test {
protected:
    // gtest calls this after a failed ASSERT or a skip too, so a test that stops early still
    // leaves no catalogue for the next one.
    void TearDown() override { Translations::uninstall(*qApp); }
};

// A locale, whether install should report a catalogue for it, and the texts expected afterwards;
// where none is found, these are the English source texts.
struct LocaleCase {
    const char* locale;
    bool found;
    // The same three texts as the user reads them, from three ways the program looks them up.
    const char* add;
    const char* connecting;
    const char* autoLayout;
};

// gtest finds this by its name and argument types and uses it to describe the parameter; without
// it the struct would be printed as raw bytes.
void PrintTo(const LocaleCase& c, std::ostream* os)
{
    *os << c.locale;
}

// Takes the clean-up from the first base and the parameter from the second.
class TranslationsLocaleTest : public TranslationsTest, public ::testing::WithParamInterface<LocaleCase> {};

TEST_P(TranslationsLocaleTest, InstallsTheCatalogueOfTheLocaleAndReportsWhetherThereWasOne)
{
    const LocaleCase& c = GetParam();
    // Skips just the cases that need a catalogue. The others expect false and English texts, which
    // hold in a build without catalogues as well.
    if (c.found && !catalogueBuiltIn)
        GTEST_SKIP() << "built without translations (no lrelease)";

    EXPECT_EQ(Translations::install(*qApp, QLocale(QString::fromLatin1(c.locale))), c.found);

    // tr searches the installed translators at the moment of the call, so no form has to exist for
    // this.
    EXPECT_EQ(NewDisplayForm::tr("&Add"), QString::fromUtf8(c.add));
    EXPECT_EQ(CaptureLifecycle::connectingText(), QString::fromUtf8(c.connecting));
    EXPECT_EQ(title(TileLayout::Auto), QString::fromUtf8(c.autoLayout));
}

INSTANTIATE_TEST_SUITE_P(
    Locales, TranslationsLocaleTest,
    ::testing::Values(LocaleCase{"de_DE", true, "Hin&zufügen", "Verbindung wird hergestellt…", "Automatisch"},
                      // A region without a catalogue of its own gets its language's.
                      LocaleCase{"de_AT", true, "Hin&zufügen", "Verbindung wird hergestellt…", "Automatisch"},
                      LocaleCase{"fr_FR", false, "&Add", "Connecting…", "Auto"},
                      LocaleCase{"en_US", false, "&Add", "Connecting…", "Auto"}),
    [](const ::testing::TestParamInfo<LocaleCase>& info) { return std::string(info.param.locale); });

TEST_F(TranslationsTest, WidgetsMadeAfterInstallShowTheTranslatedTexts)
{
    if (!catalogueBuiltIn)
        GTEST_SKIP() << "built without translations (no lrelease)";
    ASSERT_TRUE(Translations::install(*qApp, QLocale(QStringLiteral("de_DE"))));

    // Created after the install because the labels take their texts while the widget is being
    // built.
    DisplaySettingsFields fields({}, QString());
    QStringList labels;
    for (const QLabel* label : fields.findChildren<QLabel*>())
        labels << label->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("Auflösung"))) << labels.join(u',').toStdString();
    EXPECT_TRUE(labels.contains(QStringLiteral("Bildwiederholrate"))) << labels.join(u',').toStdString();
    const auto* resolution = fields.findChild<QComboBox*>(QStringLiteral("resolution"));
    ASSERT_NE(resolution, nullptr);
    // The entry for a custom resolution is expected last in the list.
    EXPECT_EQ(resolution->itemText(resolution->count() - 1), QStringLiteral("Benutzerdefiniert"));
}

TEST_F(TranslationsTest, ASecondInstallReplacesTheFirst)
{
    if (!catalogueBuiltIn)
        GTEST_SKIP() << "built without translations (no lrelease)";
    ASSERT_TRUE(Translations::install(*qApp, QLocale(QStringLiteral("de_DE"))));

    // False means that no French catalogue was found; the German one has to go all the same, or
    // the user would see German under a French locale.
    EXPECT_FALSE(Translations::install(*qApp, QLocale(QStringLiteral("fr_FR"))));

    EXPECT_EQ(NewDisplayForm::tr("&Add"), QStringLiteral("&Add"));
}

TEST_F(TranslationsTest, LeavesTranslatorsItDidNotInstall)
{
    if (!catalogueBuiltIn)
        GTEST_SKIP() << "built without translations (no lrelease)";
    QTranslator foreign;
    // Loads the same German catalogue by hand, so a lookup shows whether this translator is still
    // installed.
    ASSERT_TRUE(foreign.load(QStringLiteral(":/i18n/lumbra_de.qm")));
    QCoreApplication::installTranslator(&foreign);

    // Install finds no catalogue here, so both calls have nothing of their own to leave behind,
    // and neither may remove the foreign translator. That one leaves the application when it is
    // destroyed at the end of the test.
    Translations::install(*qApp, QLocale(QStringLiteral("fr_FR")));
    Translations::uninstall(*qApp);

    EXPECT_EQ(NewDisplayForm::tr("&Add"), QStringLiteral("Hin&zufügen"));
}

TEST_F(TranslationsTest, StandardButtonsFollowInQtsTranslationAndGoWithTheProgramsOwn)
{
    if (!catalogueBuiltIn)
        GTEST_SKIP() << "built without translations (no lrelease)";
    const QString qtDirectory = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Qt's own texts come from a file in the Qt installation, which can be absent even when the
    // program's catalogues are built in.
    if (!QFileInfo::exists(qtDirectory + QStringLiteral("/qtbase_de.qm")))
        GTEST_SKIP() << "Qt's German translation is not installed in " << qtDirectory.toStdString();
    // Makes a new box for each call, so the button's text is looked up under the translators
    // installed at that moment.
    const auto cancelText = [] {
        QDialogButtonBox box(QDialogButtonBox::Cancel);
        return box.button(QDialogButtonBox::Cancel)->text();
    };
    // Fixes the starting point: if a German Qt translator were already installed, the checks below
    // would prove nothing.
    ASSERT_EQ(cancelText(), QStringLiteral("Cancel"));

    ASSERT_TRUE(Translations::install(*qApp, QLocale(QStringLiteral("de_DE"))));
    EXPECT_EQ(cancelText(), QStringLiteral("Abbrechen"));

    // Has to take out Qt's translator together with the program's own; otherwise the standard
    // buttons would stay German among English texts.
    Translations::uninstall(*qApp);
    EXPECT_EQ(cancelText(), QStringLiteral("Cancel"));
}

} // namespace
