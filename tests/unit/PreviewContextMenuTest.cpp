/*
 * Builds preview context menus from hand-made states and checks them in two ways. The layout and
 * zoom tests flatten a menu into one line of text per item and compare it with a table, which
 * covers order, check marks, enabled state and shortcuts at once. The call tests activate an item,
 * directly or with simulated mouse clicks, and compare the log that the recording callbacks left
 * behind. Both start from makeState(), which turns a table's screen entries into the state that
 * the menu builder takes. The last tests stand apart and check how a screen's logical size and
 * ratio become a size in device pixels.
 */
#include "preview/PreviewContextMenu.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTest>

#include "EventLoop.h"

#include <gtest/gtest.h>

using namespace lumbra;

namespace {

// The number makeState() reports as the preview's own display. The layout tables expect a screen
// with this number to be missing from the submenu, since a preview is not offered its own display.
constexpr std::uint32_t ownNumber = 7;

/// A screen for a case; the table is built before any QScreen exists, so the entry says which
/// real screen to carry rather than holding it.
struct OfferedScreen {
    // True makes makeState() carry the real primary screen, false a null pointer. Several entries
    // may be true and then share one QScreen, so the items differ by text and number, not by
    // pointer.
    bool primary = true;
    QString name;
    QSize pixelSize;
    // Empty for a screen with no known number. It cannot equal ownNumber, so such a screen is
    // still expected in the submenu.
    std::optional<std::uint32_t> displayNumber;
};

// Leaves the zoom fields at their defaults, which the layout tables rely on: withTail() expects
// only "Actual Pixels" enabled among the zoom items. A test that needs another zoom state sets
// those fields on the result.
PreviewContextMenu::State makeState(StackingLevel level, bool inFullScreen,
                                    const std::vector<OfferedScreen>& offered)
{
    PreviewContextMenu::State state;
    state.level = level;
    state.inFullScreen = inFullScreen;
    state.ownDisplayNumber = ownNumber;
    for (const OfferedScreen& screen : offered)
        state.screens.push_back({screen.primary ? QGuiApplication::primaryScreen() : nullptr, screen.name,
                                 screen.pixelSize, screen.displayNumber});
    return state;
}

/// One line per item as the user sees it: "---" for a separator, "[x]" / "[ ]" for a check box,
/// "(off)" when disabled, the shown shortcut after a tab, ">" for a submenu.
std::vector<QString> describe(const QMenu& menu)
{
    // Marks are appended in a fixed order: check box, submenu, disabled, shortcut. The expected
    // strings must follow it, as in "Keep on Top [x] (off)" or "Full Screen On > (off)".
    std::vector<QString> lines;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            lines.push_back(QStringLiteral("---"));
            continue;
        }
        QString line = action->text();
        if (action->isCheckable())
            line += action->isChecked() ? QStringLiteral(" [x]") : QStringLiteral(" [ ]");
        if (action->menu())
            line += QStringLiteral(" >");
        if (!action->isEnabled())
            line += QStringLiteral(" (off)");
        // A shortcut is written only if the menu would show it, so an expected "\tEsc" proves both
        // that the key is set and that it is visible. toString() uses Qt's portable form by
        // default, so "Ctrl++" reads the same in every locale.
        if (!action->shortcut().isEmpty() && action->isShortcutVisibleInContextMenu())
            line += QLatin1Char('\t') + action->shortcut().toString();
        lines.push_back(line);
    }
    return lines;
}

// Returns the first submenu, which is enough while "Full Screen On" is the one item that has one.
// Null if there is none, so callers that expect it to exist check or rely on that.
QMenu* submenuOf(const QMenu& menu)
{
    for (const QAction* action : menu.actions()) {
        if (action->menu())
            return action->menu();
    }
    return nullptr;
}

// Compares the raw action text, in which a shown '&' is doubled: a screen called "R&D Wall" would
// have to be looked up as "R&&D Wall (3840×2160)". Null when nothing matches.
QAction* actionNamed(const QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// GoogleTest prints std::string as readable text when a comparison fails, which it does not do for
// QString.
std::vector<std::string> toStd(const std::vector<QString>& lines)
{
    std::vector<std::string> result;
    for (const QString& line : lines)
        result.push_back(line.toStdString());
    return result;
}

// Written as a code point so that the expected texts do not depend on how the compiler reads this
// source.
const QString times = QString(QChar(0x00D7));

// sized("Office", 2560, 1440) gives "Office (2560×1440)". The name goes in first and later arg()
// calls scan the result again, so it must not contain a marker such as %2. It is not escaped
// either: the caller doubles any '&'.
QString sized(const char* name, int width, int height)
{
    return QStringLiteral("%1 (%2%3%4)").arg(QLatin1String(name)).arg(width).arg(times).arg(height);
}

// One menu state with the text expected for it. Both expected lists use the notation of
// describe(), the second for the submenu of screens.
struct LayoutCase {
    std::string name;
    StackingLevel level;
    bool inFullScreen;
    std::vector<OfferedScreen> screens;
    std::vector<QString> expectedMenu;
    std::vector<QString> expectedScreens;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LayoutCase. Without it a failure would show the struct as raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os)
{
    *os << c.name;
}

// The middle entry carries ownNumber, so the submenu is expected to list only "Office" and "Lumbra
// 9". The latter shows that the number decides, not a name that looks like a virtual display.
const std::vector<OfferedScreen> threeScreens = {
    {true, QStringLiteral("Office"), {2560, 1440}, 1},
    {true, QStringLiteral("Lumbra 7"), {1280, 720}, ownNumber},
    {true, QStringLiteral("Lumbra 9"), {800, 600}, 9},
};

// The items below the screens, as a preview that is not zoomed has them.
std::vector<QString> withTail(std::vector<QString> head)
{
    // These seven lines close every expected layout. The zoom test counts back from the end of the
    // menu, so a line added or removed here means its offsets must change too.
    for (const char* line :
         {"---", "Zoom In (off)\tCtrl++", "Zoom Out (off)\tCtrl+-", "Actual Pixels\tCtrl+1",
          "Fit to Window (off)\tCtrl+0", "---", "Reconnect Preview"})
        head.push_back(QString::fromUtf8(line));
    return head;
}

class PreviewContextMenuLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PreviewContextMenuLayout, ItemsInOrder)
{
    const LayoutCase& c = GetParam();
    const std::unique_ptr<QMenu> menu =
        PreviewContextMenu::build(makeState(c.level, c.inFullScreen, c.screens), {});

    ASSERT_NE(menu, nullptr);
    // The caller owns the menu through the unique_ptr. A parent widget would be a second owner
    // that could delete it as well.
    EXPECT_EQ(menu->parent(), nullptr);
    EXPECT_EQ(toStd(describe(*menu)), toStd(c.expectedMenu));
    const QMenu* screens = submenuOf(*menu);
    ASSERT_NE(screens, nullptr);
    // The submenu is a child of the menu, so it is destroyed along with it and needs no owner of
    // its own.
    EXPECT_EQ(screens->parent(), menu.get());
    EXPECT_EQ(toStd(describe(*screens)), toStd(c.expectedScreens));
}

// "Exit Full Screen" is expected only in full screen, where "Keep on Top" is disabled yet still
// shows the check that the level gives it. In OnlyOwnScreen the single screen is the preview's
// own, so no entry remains and "Full Screen On" is off, although the empty submenu still exists.
// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewContextMenuLayout,
    ::testing::Values(
        LayoutCase{"KeptOnTop",
                   StackingLevel::KeptOnTop,
                   false,
                   threeScreens,
                   withTail({"Keep on Top [x]", "---", "Full Screen On >"}),
                   {sized("Office", 2560, 1440), sized("Lumbra 9", 800, 600)}},
        LayoutCase{"NormalWindow",
                   StackingLevel::Normal,
                   false,
                   threeScreens,
                   withTail({"Keep on Top [ ]", "---", "Full Screen On >"}),
                   {sized("Office", 2560, 1440), sized("Lumbra 9", 800, 600)}},
        // Only the keep-on-top level itself counts, not any level above it.
        LayoutCase{"FullScreenLevelIsNotKeptOnTop",
                   StackingLevel::FullScreen,
                   false,
                   threeScreens,
                   withTail({"Keep on Top [ ]", "---", "Full Screen On >"}),
                   {sized("Office", 2560, 1440), sized("Lumbra 9", 800, 600)}},
        LayoutCase{"FullScreenFromKeptOnTop",
                   StackingLevel::KeptOnTop,
                   true,
                   threeScreens,
                   withTail({"Keep on Top [x] (off)", "---", "Exit Full Screen\tEsc", "Full Screen On >"}),
                   {sized("Office", 2560, 1440), sized("Lumbra 9", 800, 600)}},
        LayoutCase{"FullScreenFromNormal",
                   StackingLevel::Normal,
                   true,
                   threeScreens,
                   withTail({"Keep on Top [ ] (off)", "---", "Exit Full Screen\tEsc", "Full Screen On >"}),
                   {sized("Office", 2560, 1440), sized("Lumbra 9", 800, 600)}},
        LayoutCase{"ScreensWithoutNumberKept",
                   StackingLevel::Normal,
                   false,
                   {{true, QStringLiteral("Built-in"), {1920, 1080}, std::nullopt},
                    {true, QStringLiteral("Lumbra 7"), {1280, 720}, ownNumber},
                    {false, QStringLiteral("Projector"), {1024, 768}, std::nullopt}},
                   withTail({"Keep on Top [ ]", "---", "Full Screen On >"}),
                   {sized("Built-in", 1920, 1080), sized("Projector", 1024, 768)}},
        // An '&' is doubled so that it shows instead of marking a mnemonic.
        LayoutCase{"AmpersandShown",
                   StackingLevel::Normal,
                   false,
                   {{true, QStringLiteral("R&D Wall"), {3840, 2160}, 2}},
                   withTail({"Keep on Top [ ]", "---", "Full Screen On >"}),
                   {sized("R&&D Wall", 3840, 2160)}},
        LayoutCase{"OnlyOwnScreen",
                   StackingLevel::Normal,
                   false,
                   {{true, QStringLiteral("Lumbra 7"), {1280, 720}, ownNumber}},
                   withTail({"Keep on Top [ ]", "---", "Full Screen On > (off)"}),
                   {}},
        LayoutCase{
            "NoScreensInFullScreen",
            StackingLevel::KeptOnTop,
            true,
            {},
            withTail({"Keep on Top [x] (off)", "---", "Exit Full Screen\tEsc", "Full Screen On > (off)"}),
            {}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

TEST(PreviewContextMenu, ZoomItemsFollowTheZoomAndShowTheirKeys)
{
    struct Case {
        const char* name;
        bool zoomed, canZoomIn, canZoomOut, atActualPixels;
        std::vector<QString> expected;
    };
    // Each flag is tied to one item: canZoomIn and canZoomOut enable their own, zoomed enables
    // "Fit to Window", and atActualPixels disables "Actual Pixels". In TopStep only canZoomIn
    // blocks anything, so just "Zoom In" is off.
    const std::vector<Case> cases{
        {"Fitted",
         false,
         true,
         false,
         false,
         {"Zoom In\tCtrl++", "Zoom Out (off)\tCtrl+-", "Actual Pixels\tCtrl+1",
          "Fit to Window (off)\tCtrl+0"}},
        {"ActualPixels",
         true,
         true,
         true,
         true,
         {"Zoom In\tCtrl++", "Zoom Out\tCtrl+-", "Actual Pixels (off)\tCtrl+1", "Fit to Window\tCtrl+0"}},
        {"TopStep",
         true,
         false,
         true,
         false,
         {"Zoom In (off)\tCtrl++", "Zoom Out\tCtrl+-", "Actual Pixels\tCtrl+1", "Fit to Window\tCtrl+0"}},
    };
    for (const Case& c : cases) {
        PreviewContextMenu::State state = makeState(StackingLevel::Normal, false, threeScreens);
        state.zoomed = c.zoomed;
        state.canZoomIn = c.canZoomIn;
        state.canZoomOut = c.canZoomOut;
        state.atActualPixels = c.atActualPixels;
        const std::unique_ptr<QMenu> menu = PreviewContextMenu::build(state, {});
        // The menu ends with four zoom items, a separator and "Reconnect Preview". Six from the
        // end is therefore "Zoom In", and two from the end is the separator, which the range
        // leaves out.
        const std::vector<QString> lines = describe(*menu);
        // Between the screens and Reconnect.
        const std::vector<QString> zoomLines(lines.end() - 6, lines.end() - 2);
        EXPECT_EQ(toStd(zoomLines), toStd(c.expected)) << c.name;
    }
}

TEST(PreviewContextMenu, ExitFullScreenShortcutIsBareEsc)
{
    const std::unique_ptr<QMenu> menu =
        PreviewContextMenu::build(makeState(StackingLevel::Normal, true, {}), {});
    const QAction* exit = actionNamed(*menu, QStringLiteral("Exit Full Screen"));
    ASSERT_NE(exit, nullptr);
    // A count of one means a single key press, not a sequence of several. It is asserted first
    // because the next line reads element 0.
    ASSERT_EQ(exit->shortcut().count(), 1);
    EXPECT_EQ(exit->shortcut()[0], QKeyCombination(Qt::NoModifier, Qt::Key_Escape));
}

/// Makes the application hide shortcuts in context menus, as some platforms do, while it lives.
class ShortcutsHiddenInContextMenus final {
public:
    // The member initializer of m_before has already read the old value when this body runs, so
    // the destructor restores what was set before. The attribute belongs to the whole application
    // and would otherwise leak into later tests.
    ShortcutsHiddenInContextMenus()
    {
        QCoreApplication::setAttribute(Qt::AA_DontShowShortcutsInContextMenus, true);
    }
    ~ShortcutsHiddenInContextMenus()
    {
        QCoreApplication::setAttribute(Qt::AA_DontShowShortcutsInContextMenus, m_before);
    }

private:
    bool m_before = QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus);
};

TEST(PreviewContextMenu, EscShownWherePlatformHidesShortcuts)
{
    // Declared before the menu, so the attribute is in force while the menu is built and asked,
    // and is restored only after the menu is gone. With it set, Qt reports a shortcut as visible
    // only if the action itself was told to show it.
    const ShortcutsHiddenInContextMenus hidden;
    const std::unique_ptr<QMenu> menu =
        PreviewContextMenu::build(makeState(StackingLevel::Normal, true, {}), {});
    const QAction* exit = actionNamed(*menu, QStringLiteral("Exit Full Screen"));
    ASSERT_NE(exit, nullptr);
    EXPECT_TRUE(exit->isShortcutVisibleInContextMenu());
}

TEST(PreviewContextMenu, ScreenItemsCarryTheirScreen)
{
    const std::unique_ptr<QMenu> menu =
        PreviewContextMenu::build(makeState(StackingLevel::Normal, false,
                                            {{true, QStringLiteral("Office"), {2560, 1440}, 1},
                                             {false, QStringLiteral("Spare"), {640, 480}, 2}}),
                                  {});
    const QList<QAction*> items = submenuOf(*menu)->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->data().value<QScreen*>(), QGuiApplication::primaryScreen());
    EXPECT_EQ(items[1]->data().value<QScreen*>(), nullptr);
}

// Every item, triggered directly or clicked in the open menu, calls its own callback and no
// other; the screen items pass their own screen.
enum class Activation { Trigger, Click };

struct CallCase {
    std::string name;
    bool inFullScreen;
    const char* item;
    const char* screenItem; // an item of the screens submenu, or null
    // The exact log expected, in order. Empty means that the item must call nothing.
    std::vector<std::string> expectedCalls;
};

void PrintTo(const CallCase& c, std::ostream* os)
{
    *os << c.name;
}

void PrintTo(Activation activation, std::ostream* os)
{
    *os << (activation == Activation::Trigger ? "Trigger" : "Click");
}

// Each parameter pairs a case with a way of activating the item, so both ways are held to the same
// expected calls.
class PreviewContextMenuCalls : public ::testing::TestWithParam<std::tuple<CallCase, Activation>> {
protected:
    std::vector<std::string> calls;

    // The entries are matched by position, so their order must follow that of Callbacks: swapping
    // two that take no argument would still compile and log the wrong names. The lambdas hold the
    // fixture's address, which is valid because the menu is local to the test body and dies before
    // the fixture.
    PreviewContextMenu::Callbacks recordingCallbacks()
    {
        return {[this] { calls.push_back("toggleFloating"); },
                [this](QScreen* screen) {
                    calls.push_back(screen == nullptr                            ? "fullScreenOn(null)"
                                    : screen == QGuiApplication::primaryScreen() ? "fullScreenOn(primary)"
                                                                                 : "fullScreenOn(other)");
                },
                [this] { calls.push_back("exitFullScreen"); },
                [this] { calls.push_back("reconnect"); },
                [this] { calls.push_back("zoomIn"); },
                [this] { calls.push_back("zoomOut"); },
                [this] { calls.push_back("actualPixels"); },
                [this] { calls.push_back("fitToWindow"); }};
    }
};

/// Opens \a menu and clicks \a action in it, as a user would.
void clickInOpenMenu(QMenu& menu, QAction* action)
{
    // A submenu opened by clicking its parent item is already visible and must stay where it is,
    // so only a hidden menu is popped up. The wait matters because a click needs a window that is
    // really on screen.
    if (!menu.isVisible()) {
        menu.popup(QPoint(10, 10));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    }
    // actionGeometry() is in the menu's own coordinates, which is what the QTest mouse functions
    // expect for the widget they are given.
    const QPoint centre = menu.actionGeometry(action).center();
    QTest::mouseMove(&menu, centre);
    QTest::mouseClick(&menu, Qt::LeftButton, Qt::NoModifier, centre);
}

TEST_P(PreviewContextMenuCalls, CallsOnlyItsCallback)
{
    const auto& [c, activation] = GetParam();
    PreviewContextMenu::State state = makeState(
        StackingLevel::Normal, c.inFullScreen,
        {{true, QStringLiteral("Office"), {2560, 1440}, 1}, {false, QStringLiteral("Spare"), {640, 480}, 2}});
    // Zoomed between steps, so every zoom item is enabled.
    state.zoomed = state.canZoomIn = state.canZoomOut = true;
    const std::unique_ptr<QMenu> menu = PreviewContextMenu::build(state, recordingCallbacks());

    QAction* item = actionNamed(*menu, QString::fromUtf8(c.item));
    ASSERT_NE(item, nullptr);
    if (c.screenItem == nullptr) {
        if (activation == Activation::Trigger)
            item->trigger();
        else
            clickInOpenMenu(*menu, item);
    } else {
        QMenu* screens = item->menu();
        ASSERT_NE(screens, nullptr);
        QAction* screenItem = actionNamed(*screens, QString::fromUtf8(c.screenItem));
        ASSERT_NE(screenItem, nullptr);
        if (activation == Activation::Trigger) {
            screenItem->trigger();
        } else {
            // Clicking the parent item opens the submenu, possibly not before the click returns.
            // Hence the wait for it to become visible and then exposed before the second click
            // goes into it.
            clickInOpenMenu(*menu, item);
            ASSERT_TRUE(test::pollUntil([&] { return screens->isVisible(); }));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(screens));
            clickInOpenMenu(*screens, screenItem);
        }
    }
    // Comparing the whole log catches a missing call, a call to another callback and a callback
    // that runs twice.
    EXPECT_EQ(calls, c.expectedCalls);
}

// Ten cases with two activations each give twenty tests, named like "ZoomIn_Trigger" and
// "ZoomIn_Click". The screen items are looked up by their full text, size included, so those
// literals must match what the menu builder writes.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewContextMenuCalls,
    ::testing::Combine(
        ::testing::Values(
            CallCase{"KeepOnTop", false, "Keep on Top", nullptr, {"toggleFloating"}},
            CallCase{"ExitFullScreen", true, "Exit Full Screen", nullptr, {"exitFullScreen"}},
            CallCase{"Reconnect", false, "Reconnect Preview", nullptr, {"reconnect"}},
            CallCase{"ZoomIn", false, "Zoom In", nullptr, {"zoomIn"}},
            CallCase{"ZoomOut", false, "Zoom Out", nullptr, {"zoomOut"}},
            CallCase{"ActualPixels", false, "Actual Pixels", nullptr, {"actualPixels"}},
            CallCase{"FitToWindow", true, "Fit to Window", nullptr, {"fitToWindow"}},
            CallCase{"FirstScreen", false, "Full Screen On", "Office (2560×1440)", {"fullScreenOn(primary)"}},
            CallCase{"SecondScreen", true, "Full Screen On", "Spare (640×480)", {"fullScreenOn(null)"}},
            // Disabled in full screen: neither path reaches the callback.
            CallCase{"KeepOnTopInFullScreen", true, "Keep on Top", nullptr, {}}),
        ::testing::Values(Activation::Trigger, Activation::Click)),
    [](const ::testing::TestParamInfo<std::tuple<CallCase, Activation>>& info) {
        return std::get<0>(info.param).name +
               (std::get<1>(info.param) == Activation::Trigger ? "_Trigger" : "_Click");
    });

// Passes if every trigger returns normally. Full screen is chosen so that "Exit Full Screen" is
// among the items, and one screen is given so that the submenu has an item to trigger.
TEST(PreviewContextMenu, UnsetCallbacksDoNothing)
{
    const std::unique_ptr<QMenu> menu = PreviewContextMenu::build(
        makeState(StackingLevel::Normal, true, {{true, QStringLiteral("Office"), {2560, 1440}, 1}}), {});
    for (QAction* action : menu->actions())
        action->trigger();
    // The first loop reaches only the submenu's parent item, not the items inside it, so these
    // need a loop of their own.
    for (QAction* action : submenuOf(*menu)->actions())
        action->trigger();
    SUCCEED();
}

// The offscreen screen is 800 × 800 device pixels; under QT_SCALE_FACTOR=2 Qt reports it as a
// 400 × 400 screen at ratio 2, and only device pixels give the size back.
TEST(PreviewContextMenuPixelSize, OfTheScreenInDevicePixels)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    // Confirms that the scale factor took effect, as otherwise the size check below would pass
    // without any scaling: 400 × 2 = 800. Without the factor only that final size is checked.
    if (qEnvironmentVariable("QT_SCALE_FACTOR") == QStringLiteral("2")) {
        ASSERT_EQ(screen->devicePixelRatio(), 2.0);
        ASSERT_EQ(screen->geometry().size(), QSize(400, 400));
    }
    EXPECT_EQ(PreviewContextMenu::pixelSizeOf(*screen), QSize(800, 800));
}

struct PixelCase {
    QSizeF logical;
    qreal ratio;
    QSize expected;
};

void PrintTo(const PixelCase& c, std::ostream* os)
{
    *os << c.logical.width() << "x" << c.logical.height() << " at " << c.ratio;
}

class PreviewContextMenuPixels : public ::testing::TestWithParam<PixelCase> {};

TEST_P(PreviewContextMenuPixels, DropsTheFraction)
{
    EXPECT_EQ(PreviewContextMenu::pixelSizeOf(GetParam().logical, GetParam().ratio), GetParam().expected);
}

// The fractional ratios are what tell truncation from rounding: 801 × 1.5 = 1201.5 must give 1201,
// where rounding would give 1202. The whole ratios 1.0 and 2.0 leave no fraction to drop.
INSTANTIATE_TEST_SUITE_P(Cases, PreviewContextMenuPixels,
                         ::testing::Values(PixelCase{{1920, 1080}, 1.0, {1920, 1080}},
                                           PixelCase{{1440, 900}, 2.0, {2880, 1800}},
                                           // 1201.5 × 901.5 and 1707.5 × 960: down, not to nearest.
                                           PixelCase{{801, 601}, 1.5, {1201, 901}},
                                           PixelCase{{1366, 768}, 1.25, {1707, 960}}));

} // namespace
