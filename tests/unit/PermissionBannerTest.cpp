#include "ui/PermissionBanner.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lumbra;

namespace {

// The banner says what the backend said, and offers only the steps that can lift the refusal: the
// settings where the desktop grants the access (and its settings are installed), the restart where
// a new start can have it.
TEST(PermissionBannerTest, SaysTheBackendsWordsAndOffersOnlyTheStepsThatHelp)
{
    // A desktop whose settings program is installed, so that only the access hides the button.
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    QFile program(bin.filePath(QStringLiteral("lxqt-config")));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("#!/bin/sh\n");
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    const QByteArray desktop = qgetenv("XDG_CURRENT_DESKTOP");
    const auto restore = qScopeGuard([&] {
        qputenv("PATH", path);
        qputenv("XDG_CURRENT_DESKTOP", desktop);
    });
    qputenv("PATH", bin.path().toLocal8Bit());
    qputenv("XDG_CURRENT_DESKTOP", "LXQt");

    struct Case {
        const char* name;
        CaptureAccess access;
        const char* title;
        const char* advice; // nullptr: the general words
        bool settings;
        bool restart;
    };
    const Case cases[] = {
        {"no words of the backend's", CaptureAccess{false, {}, true, true},
         "Screen Recording permission is required for previews", nullptr, true, true},
        {"an untrusted X client", CaptureAccess::refused(QStringLiteral("Connect with ssh -Y.")),
         "Previews cannot capture the screen", "Connect with ssh -Y.", false, false},
        {"a sandbox", CaptureAccess::refused(QStringLiteral("Allow screen casting."), true),
         "Previews cannot capture the screen", "Allow screen casting.", false, true},
    };
    PermissionBanner banner;
    auto* title = banner.findChild<QLabel*>(QStringLiteral("title"));
    auto* advice = banner.findChild<QLabel*>(QStringLiteral("advice"));
    auto* settings = banner.findChild<QPushButton*>(QStringLiteral("openSettings"));
    auto* restart = banner.findChild<QPushButton*>(QStringLiteral("restart"));
    ASSERT_TRUE(title && advice && settings && restart);
    // Each case after another, so that nothing of the one before is left showing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        banner.showAccess(c.access);
        EXPECT_EQ(title->text(), QString::fromUtf8(c.title));
        if (c.advice)
            EXPECT_EQ(advice->text(), QString::fromUtf8(c.advice));
        else
            EXPECT_TRUE(advice->text().startsWith(QStringLiteral("Lumbra displays work in other programs")))
                << advice->text().toStdString();
        EXPECT_EQ(settings->isVisibleTo(&banner), c.settings);
        EXPECT_EQ(restart->isVisibleTo(&banner), c.restart);
    }
}

} // namespace
