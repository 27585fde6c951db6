#include "LumbraApp.h"
#include "Poll.h"
#include "SavedDisplaysFile.h"
#include "X11Session.h"

#include <chrono>
#include <csignal>

#include <QPoint>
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

// The window's top-left corner on the screen, from xdotool's "X,Y" shell output.
QPoint positionOf(const QString& window)
{
    const QStringList lines =
        xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window})
            .split(QLatin1Char('\n'));
    QPoint position(-1, -1);
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("X=")))
            position.setX(line.mid(2).toInt());
        else if (line.startsWith(QLatin1String("Y=")))
            position.setY(line.mid(2).toInt());
    }
    return position;
}

bool isViewable(const QString& window)
{
    return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                    QStringLiteral("^Lumbra!Lumbra!Lumbra!$")})
        .split(QLatin1Char('\n'))
        .contains(window);
}

} // namespace

// The emergency combination brings the main window back while another window has the focus.
TEST(HotKey, BringsUpTheMainWindowFromAnywhere)
{
    LUMBRA_REQUIRE_X11_SESSION();
    QTemporaryDir work;
    ASSERT_TRUE(
        SavedDisplaysFile::write(LumbraApp::settingsPath(work.path()),
                                 SavedDisplaysFile::document({{QStringLiteral("Studio"), 1280, 720}})));
    LumbraApp app(work.path());
    ASSERT_EQ(app.start(), QString());
    ASSERT_TRUE(app.waitForMainWindow(30s)) << app.log().toStdString();
    const QString main = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                  QStringLiteral("--name"), QStringLiteral("^Lumbra!Lumbra!Lumbra!$")});
    ASSERT_FALSE(main.isEmpty());
    // The display's preview, moved away from its place.
    QString preview;
    ASSERT_TRUE(pollUntil(
        [&] {
            preview = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                               QStringLiteral("--name"), QStringLiteral("^Studio — 1280×720$")});
            return !preview.isEmpty();
        },
        10s));
    xdotool({QStringLiteral("windowmove"), preview, QStringLiteral("100"), QStringLiteral("500")});
    ASSERT_TRUE(pollUntil([&] { return positionOf(preview) == QPoint(100, 500); }, 5s));

    xdotool({QStringLiteral("windowminimize"), main});
    ASSERT_TRUE(pollUntil([&] { return !isViewable(main); }, 5s));
    EXPECT_NE(activeWindow(), main);

    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+super+Escape")});
    EXPECT_TRUE(pollUntil([&] { return isViewable(main) && activeWindow() == main; }, 5s))
        << app.log().toStdString();
    // Back at the first place of the cascade: 40 in from the right of the 1920-wide screen, 80 down.
    EXPECT_TRUE(pollUntil([&] { return positionOf(preview) == QPoint(1400, 80); }, 5s))
        << positionOf(preview).x() << "," << positionOf(preview).y();

    app.sendSignal(SIGTERM);
    EXPECT_TRUE(app.waitForExit(15s));
}
