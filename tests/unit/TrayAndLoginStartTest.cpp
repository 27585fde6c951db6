/*
 * Drives the tray icon's menu, the setting that shows it, the autostart desktop entry and the menu
 * action that switches that entry on and off. The StatusIcon tests use the fixture's manager,
 * service and scheduler, and read the menu back as a list of strings. The AutostartEntry and
 * LoginStartAction tests write only under a QTemporaryDir, so the user's own configuration is not
 * touched. The file on disk is the state that entry and action share, and the action reads it
 * again only when its menu is about to open.
 */
#include "ui/AppCommands.h"
#include "ui/AutostartEntry.h"
#include "ui/LoginStartAction.h"
#include "ui/StatusIcon.h"

#include "DisplayManagerFixture.h"
#include "model/SettingsKeys.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace lumbra;

namespace {

using StatusIconTest = test::DisplayManagerTest;

// Flattens the menu into one string per row, with separators as a dash and " (off)" added to
// disabled rows, so a single comparison covers order, wording and whether a row can be clicked.
QStringList describe(const QMenu& menu)
{
    QStringList items;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator())
            items << QStringLiteral("—");
        else
            items << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
    }
    return items;
}

// A file that cannot be opened gives an empty array, so the content checks after it fail instead
// of reading garbage.
QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST_F(StatusIconTest, TheMenuHasALinePerDisplayLiveOrWhyNot)
{
    DisplayManager& manager = makeRestored();
    AppCommands commands(manager);
    StatusIcon icon(manager, commands);
    // With no displays a disabled placeholder takes their place, so the list between the two
    // separators is not empty.
    EXPECT_EQ(describe(icon.menu()), (QStringList{"Show &Main Window", "—", "No displays (off)", "—",
                                                  "&Reset All Previews (Ctrl+Alt+Super+Esc)", "&Quit"}));

    manager.addNewDisplay(QStringLiteral("Studio & Co"), 1920, 1080, 60);
    manager.addNewDisplay(QStringLiteral("Spare"), 1280, 720, 60);
    // Stops the test here if a display is missing, because back() below needs a non-empty list and
    // must name the second display.
    ASSERT_EQ(m_service->live.size(), 2u);
    // Taken away, and refused when made again: it stays listed with the reason.
    m_service->onLost.at(m_service->live.back())();
    EXPECT_EQ(describe(icon.menu())[3], QStringLiteral("Spare — 1280 × 720, not live (off)"));
    // Set only now, after both displays were made, so that it meets only the attempts to make the
    // lost one again.
    m_service->refuse = [](const DisplayDescriptor&) { return true; };
    m_scheduler->advance(std::chrono::minutes(1));
    const QStringList items = describe(icon.menu());
    // Seven rows: main window, separator, two displays, separator, reset and quit. The indexes
    // below rely on this.
    ASSERT_EQ(items.size(), 7) << items.join(u'|').toStdString();
    // Qt takes a single & in an action's text as the mnemonic mark, so a name's own & must be
    // doubled to show up as one.
    EXPECT_EQ(items[2], QStringLiteral("Studio && Co — 1920 × 1080, live (off)"));
    // The loss's own words follow the size.
    EXPECT_TRUE(items[3].startsWith(QStringLiteral("Spare — 1280 × 720, "))) << items[3].toStdString();
    // This rules out "not live" as well, so the reason has replaced that wording and not been
    // added to it.
    EXPECT_FALSE(items[3].contains(QStringLiteral("live"))) << items[3].toStdString();
    EXPECT_EQ(items.mid(4), (QStringList{"—", "&Reset All Previews (Ctrl+Alt+Super+Esc)", "&Quit"}));
}

TEST_F(StatusIconTest, TheSettingIsOnByDefaultAndKeptInTheSettings)
{
    DisplayManager& manager = makeRestored();
    AppCommands commands(manager);
    {
        // The block ends the first icon before the second is made, so the second can know the
        // choice only through the store.
        StatusIcon icon(manager, commands);
        EXPECT_TRUE(icon.shown());
        EXPECT_TRUE(icon.showAction()->isChecked());
        icon.showAction()->setChecked(false);
        EXPECT_FALSE(icon.shown());
    }
    // Comparing with an optional tells a stored false from a setting that was never written.
    EXPECT_EQ(manager.store().boolean(SettingsKeys::showStatusIcon), std::optional(false));
    StatusIcon again(manager, commands);
    EXPECT_FALSE(again.shown());
    EXPECT_FALSE(again.showAction()->isChecked());
}

TEST(AutostartEntry, IsWrittenInTheAutostartFolderAndRemovedAgain)
{
    QTemporaryDir home;
    const AutostartEntry entry(home.path());
    EXPECT_EQ(entry.path(), home.path() + QStringLiteral("/autostart/io.github.lumbra.Lumbra.desktop"));
    EXPECT_FALSE(entry.exists());
    ASSERT_TRUE(entry.write(QStringLiteral("/usr/bin/lumbra")));
    EXPECT_TRUE(entry.exists());
    const QByteArray contents = contentsOf(entry.path());
    EXPECT_TRUE(contents.startsWith("[Desktop Entry]\n")) << contents.constData();
    // The newlines on both sides make this match a whole line, not part of a longer key or value.
    EXPECT_TRUE(contents.contains("\nType=Application\n")) << contents.constData();
    EXPECT_TRUE(contents.contains("\nExec=/usr/bin/lumbra --hidden\n")) << contents.constData();
    ASSERT_TRUE(entry.remove());
    EXPECT_FALSE(entry.exists());
    // Already gone is no failure.
    EXPECT_TRUE(entry.remove());
}

TEST(AutostartEntry, FollowsXdgConfigHomeOnlyWhenItIsAbsolute)
{
    QTemporaryDir home;
    // The environment belongs to the whole process, so the value is kept to be put back after the
    // test.
    const QByteArray kept = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    EXPECT_EQ(AutostartEntry().path(),
              home.path() + QStringLiteral("/autostart/io.github.lumbra.Lumbra.desktop"));
    // A relative value is passed over as if it were not set, and the path falls back to .config in
    // the home folder.
    qputenv("XDG_CONFIG_HOME", "relative/config");
    EXPECT_EQ(AutostartEntry().path(),
              QDir::homePath() + QStringLiteral("/.config/autostart/io.github.lumbra.Lumbra.desktop"));
    qputenv("XDG_CONFIG_HOME", kept);
}

TEST(AutostartEntry, QuotesTheProgramAsTheDesktopEntryFormatReadsIt)
{
    // Each pair is a program path and the Exec argument expected for it. Two layers of escaping
    // add up: a quote first becomes \" and then \\", and a single backslash becomes two and then
    // four. A percent sign is doubled but needs no quotes by itself, while a space does. The
    // newline comes out as a backslash and the letter n.
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/bin/lumbra", "/usr/bin/lumbra"},
        {"/opt/my apps/lumbra", R"("/opt/my apps/lumbra")"},
        // Within quotes " ` $ \ take a backslash, which the string value doubles.
        {R"(/opt/a"b$c`d\e)", R"("/opt/a\\"b\\$c\\`d\\\\e")"},
        {"/opt/100%/lumbra", "/opt/100%%/lumbra"},
        {"/opt/x\ny", R"("/opt/x\ny")"},
    };
    for (const auto& [program, argument] : cases)
        EXPECT_EQ(AutostartEntry::execArgument(QString::fromUtf8(program)), QString::fromUtf8(argument))
            << program;
}

TEST(LoginStartAction, ShowsTheEntryAsFoundOnDiskWhenTheMenuOpens)
{
    QTemporaryDir home;
    const AutostartEntry entry(home.path());
    QMenu file;
    LoginStartAction action(entry, QStringLiteral("/usr/bin/lumbra"), file);
    EXPECT_EQ(action.text(), QStringLiteral("Start Lumbra at &Login"));
    EXPECT_FALSE(action.isChecked());

    // trigger() flips the check mark as a click would, and the action answers by writing the
    // entry.
    action.trigger();
    EXPECT_TRUE(action.isChecked());
    EXPECT_TRUE(entry.exists());

    // Removed by hand: the menu shows it off the next time it opens.
    ASSERT_TRUE(QFile::remove(entry.path()));
    // Still checked, because the action does not watch the file between openings of the menu.
    EXPECT_TRUE(action.isChecked());
    // Emitting the signal by hand stands in for opening the menu, so no window is needed.
    emit file.aboutToShow();
    EXPECT_FALSE(action.isChecked());

    ASSERT_TRUE(entry.write(QStringLiteral("/usr/bin/lumbra")));
    emit file.aboutToShow();
    EXPECT_TRUE(action.isChecked());
    action.trigger();
    EXPECT_FALSE(action.isChecked());
    EXPECT_FALSE(entry.exists());
}

TEST(LoginStartAction, SaysWhyWhenTheEntryCannotBeWritten)
{
    QTemporaryDir home;
    // A file where the autostart folder should be.
    QFile blocker(home.filePath(QStringLiteral("autostart")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QMenu file;
    LoginStartAction action(AutostartEntry(home.path()), QStringLiteral("/usr/bin/lumbra"), file);
    QSignalSpy failed(&action, &LoginStartAction::failed);
    action.trigger();
    // The click had already checked the action, so a failed write has to take the mark off again.
    EXPECT_FALSE(action.isChecked());
    ASSERT_EQ(failed.size(), 1);
    // Only the fixed beginning is compared, as the reason after it may differ between systems.
    EXPECT_TRUE(failed[0][0].toString().startsWith(QStringLiteral("Lumbra cannot start at login: ")))
        << failed[0][0].toString().toStdString();
}
