#include "LumbraApp.h"
#include "Poll.h"
#include "X11Session.h"

#include <chrono>
#include <csignal>

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace lumbra::test;

namespace {

QString xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(5000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString activeWindow()
{
    return xdotool({QStringLiteral("getactivewindow")});
}

bool isViewable(const QString& window)
{
    return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                    QStringLiteral("^Lumbra$")})
        .split(QLatin1Char('\n'))
        .contains(window);
}

} // namespace

// The emergency combination brings the main window back while another window has the focus.
TEST(HotKey, BringsUpTheMainWindowFromAnywhere)
{
    LUMBRA_REQUIRE_X11_SESSION();
    QTemporaryDir work;
    LumbraApp app(work.path());
    ASSERT_EQ(app.start(), QString());
    ASSERT_TRUE(app.waitForMainWindow(30s)) << app.log().toStdString();
    const QString main = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                  QStringLiteral("--name"), QStringLiteral("^Lumbra$")});
    ASSERT_FALSE(main.isEmpty());

    xdotool({QStringLiteral("windowminimize"), main});
    ASSERT_TRUE(pollUntil([&] { return !isViewable(main); }, 5s));
    EXPECT_NE(activeWindow(), main);

    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+super+Escape")});
    EXPECT_TRUE(pollUntil([&] { return isViewable(main) && activeWindow() == main; }, 5s))
        << app.log().toStdString();

    app.sendSignal(SIGTERM);
    EXPECT_TRUE(app.waitForExit(15s));
}
