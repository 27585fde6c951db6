#include "LumbraApp.h"
#include "PrivateXServer.h"
#include "SavedDisplaysFile.h"
#include "X11Session.h"
#include "XrandrProbe.h"

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace lumbra::test;

namespace {

// Generous: the sanitizer build starts several times slower.
constexpr auto kStartTimeout = 30s;
constexpr auto kQuitTimeout = 15s;

const QStringList kNames = {QStringLiteral("A1"), QStringLiteral("B1"), QStringLiteral("A2"),
                            QStringLiteral("B2"), QStringLiteral("A3"), QStringLiteral("B3")};

std::vector<QString> names(std::initializer_list<const char*> list)
{
    std::vector<QString> result;
    for (const char* name : list)
        result.push_back(QString::fromLatin1(name));
    return result;
}

// Two sessions of one user with one config folder: the shared session's X server, and a second
// one that stands for a nested or remote session beside it, each with a program of its own.
class SharedSettings : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_second = std::make_unique<PrivateXServer>(); }
    static void TearDownTestSuite() { s_second.reset(); }

    void SetUp() override
    {
        LUMBRA_REQUIRE_X11_SESSION();
        ASSERT_FALSE(s_second->display().isEmpty()) << "no second Xvfb";
        ASSERT_TRUE(m_first.isValid() && m_second.isValid());
    }

    void TearDown() override
    {
        for (const auto& app : {m_appA.get(), m_appB.get()}) {
            if (!app)
                continue;
            app->quit(kQuitTimeout, HasFailure());
        }
        for (const QString& name : kNames) {
            if (XrandrProbe::monitor(name))
                QProcess::execute(QStringLiteral("xrandr"), {QStringLiteral("--delmonitor"), name});
        }
    }

    QString settingsPath() const { return LumbraApp::settingsPath(m_first.path()); }

    // The program of \a workDir on \a display (empty: the session's), with the first one's settings.
    std::unique_ptr<LumbraApp> program(const QString& workDir, const QString& display) const
    {
        auto app = std::make_unique<LumbraApp>(workDir);
        app->setVariable(QStringLiteral("XDG_CONFIG_HOME"), m_first.path() + QStringLiteral("/config"));
        if (!display.isEmpty())
            app->setVariable(QStringLiteral("DISPLAY"), display);
        return app;
    }

    // A command given to the program on \a display from another shell; its exit code.
    int command(const QString& display, const QStringList& arguments) const
    {
        QTemporaryDir dir;
        const std::unique_ptr<LumbraApp> app = program(dir.path(), display);
        if (!app->start(arguments).isEmpty() || !app->waitForExit(kQuitTimeout))
            return -1;
        return app->exitCode();
    }

    static std::unique_ptr<PrivateXServer> s_second;
    QTemporaryDir m_first;
    QTemporaryDir m_second;
    std::unique_ptr<LumbraApp> m_appA;
    std::unique_ptr<LumbraApp> m_appB;
};

std::unique_ptr<PrivateXServer> SharedSettings::s_second;

} // namespace

// Displays added in turn on both are all saved, a removal on one removes only that display, and
// neither program makes the other's displays.
TEST_F(SharedSettings, TwoProgramsKeepEachOthersDisplays)
{
    const QString second = s_second->display();
    ASSERT_TRUE(SavedDisplaysFile::write(settingsPath(), SavedDisplaysFile::document({})));
    m_appA = program(m_first.path(), {});
    m_appB = program(m_second.path(), second);
    ASSERT_EQ(m_appA->start(), QString());
    ASSERT_EQ(m_appB->start(), QString());
    ASSERT_TRUE(m_appA->waitForMainWindow(kStartTimeout)) << m_appA->exitDescription().toStdString();
    {
        // The window search asks the X server of DISPLAY.
        const QByteArray sessionDisplay = qgetenv("DISPLAY");
        qputenv("DISPLAY", second.toLocal8Bit());
        const auto restoreDisplay = qScopeGuard([&] { qputenv("DISPLAY", sessionDisplay); });
        ASSERT_TRUE(m_appB->waitForMainWindow(kStartTimeout)) << m_appB->exitDescription().toStdString();
    }

    for (const QString& name : kNames) {
        const QString display = name.startsWith(u'A') ? QString() : second;
        ASSERT_EQ(command(display, {QStringLiteral("--add"), name, QStringLiteral("640x480")}), 0)
            << name.toStdString();
    }
    EXPECT_EQ(SavedDisplaysFile::names(settingsPath()), names({"A1", "B1", "A2", "B2", "A3", "B3"}));
    EXPECT_TRUE(XrandrProbe::monitor(QStringLiteral("A1")));
    EXPECT_FALSE(XrandrProbe::monitor(QStringLiteral("B1"))) << "made by the program of the other session";

    ASSERT_EQ(command({}, {QStringLiteral("--remove"), QStringLiteral("A2")}), 0);
    ASSERT_EQ(command(second, {QStringLiteral("--remove"), QStringLiteral("B3")}), 0);
    EXPECT_EQ(SavedDisplaysFile::names(settingsPath()), names({"A1", "B1", "B2", "A3"}));

    EXPECT_EQ(command({}, {QStringLiteral("--quit")}), 0);
    EXPECT_EQ(command(second, {QStringLiteral("--quit")}), 0);
    EXPECT_EQ(SavedDisplaysFile::names(settingsPath()), names({"A1", "B1", "B2", "A3"}));
}
