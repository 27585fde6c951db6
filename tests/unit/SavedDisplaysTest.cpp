#include "manager/DisplayManager.h"

#include "model/DisplayConfigCodec.h"
#include "model/SavedDisplays.h"
#include "model/SettingsKeys.h"

#include "DisplayManagerFixture.h"

#include <limits>

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

// The saved list as the start reads it and as saves write it (model/SavedDisplays), seen through
// the manager that asks for both.

using namespace lumbra;
using lumbra::test::DisplayManagerTest;
using lumbra::test::record;

// A folder that cannot be made stands for every failed write here; the store's own tests meet a
// full disk and a read-only folder.
TEST_F(DisplayManagerTest, AFailedSaveIsToldOnceWithThePathAndTheNextChangeSavesEverything)
{
    const QString blocker = m_dir.path() + QStringLiteral("/Lumbra");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)); // a file where the settings folder should be
    file.close();
    m_settingsPath = blocker + QStringLiteral("/settings.json");
    DisplayManager& m = makeRestored();
    QSignalSpy problems(&m, &DisplayManager::saveProblemChanged);

    m.addNewDisplay(QStringLiteral("Studio"), 1920, 1080, 60);
    ASSERT_TRUE(m.saveProblem());
    EXPECT_TRUE(m.saveProblem()->startsWith(
        QStringLiteral("Lumbra cannot save its settings to “%1”: ").arg(m_settingsPath)))
        << m.saveProblem()->toStdString();
    m.setShowBorders(true);
    m.addNewDisplay(QStringLiteral("Desk"), 1280, 720, 60);
    EXPECT_EQ(problems.count(), 1); // told once, not at every change

    ASSERT_TRUE(QFile::remove(blocker));
    m.setLinkSizes(false);
    EXPECT_FALSE(m.saveProblem());
    EXPECT_EQ(problems.count(), 2);
    const auto stored = storedDisplays();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 2u);
    EXPECT_EQ(SettingsStore(m_settingsPath).boolean(SettingsKeys::showBorders), true);
}

TEST_F(DisplayManagerTest, DuplicateIdsGetANewOneWhenReadAndTheUserIsTold)
{
    DisplayConfig first = record("First", 1);
    DisplayConfig copy = first;
    copy.name = QStringLiteral("Copy");
    copy.serial = 2;
    seedDisplays({first, copy});
    DisplayManager& m = makeRestored();
    ASSERT_EQ(m.displays().size(), 2u);
    EXPECT_EQ(m.displays()[0]->config(), first);
    EXPECT_NE(m.displays()[1]->config().id, first.id);
    EXPECT_EQ(m.restoreNotices(), QStringList{QStringLiteral(
                                      "The saved display “Copy” had the same ID as another and was given a "
                                      "new one.")});
    m.removeDisplay(first.id);
    EXPECT_EQ(names(), (std::vector<QString>{"Copy"}));
}

TEST_F(DisplayManagerTest, AnUnreadableSettingsFileIsToldAtStart)
{
    QFile file(settingsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"linkSizes\": fal");
    file.close();
    DisplayManager& m = makeRestored();
    ASSERT_EQ(m.restoreNotices().size(), 1);
    EXPECT_TRUE(m.restoreNotices()[0].startsWith(
        QStringLiteral("Lumbra could not read its settings file “%1” (it is not valid JSON)")
            .arg(settingsPath())))
        << m.restoreNotices()[0].toStdString();
}

// Each record is read on its own: the good ones come back, the list as it was is kept aside at
// start, and the user is told how many could not be read and where the copy is.
TEST_F(DisplayManagerTest, UnreadableRecordsAreKeptAsideAndToldWhileTheOthersComeBack)
{
    const DisplayConfig good = record("Good", 2);
    const QByteArray document =
        "[" + DisplayConfigCodec::encodeList({good})->mid(1).chopped(1) +
        R"(,{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","name":"Old","width":1920,"height":1080,"refreshRate":60}])";
    seedDisplays(document);
    const QByteArray before = fileBytes();
    DisplayManager& m = makeRestored();
    EXPECT_EQ(names(), (std::vector<QString>{"Good"}));
    EXPECT_EQ(fileBytes(), before); // the restore does not save

    const QStringList aside = QDir(m_dir.path()).entryList({QStringLiteral("savedDisplays.v1.unreadable-*")});
    ASSERT_EQ(aside.size(), 1);
    const QString asidePath = m_dir.path() + QLatin1Char('/') + aside[0];
    QFile copy(asidePath);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), document);
    ASSERT_EQ(m.restoreNotices().size(), 1);
    EXPECT_EQ(m.restoreNotices()[0],
              QStringLiteral("Saved displays that could not be read: 1. The saved list is kept in “%1”.")
                  .arg(asidePath));

    m.addNewDisplay(QStringLiteral("New"), 1280, 720, 60);
    const auto stored = storedDisplays();
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 2u);
    EXPECT_EQ((*stored)[0], good);
    EXPECT_EQ((*stored)[1].name, QStringLiteral("New"));
    // Copied once: later saves replace the list without another copy.
    EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("savedDisplays.v1.unreadable-*")}).size(), 1);

    QSignalSpy notices(&m, &DisplayManager::restoreNoticesChanged);
    m.dismissRestoreNotices();
    EXPECT_TRUE(m.restoreNotices().isEmpty());
    EXPECT_EQ(notices.count(), 1);
}

TEST_F(DisplayManagerTest, UnwritableListKeepsThePreviousDocument)
{
    DisplayManager& m = makeRestored();
    m.addNewDisplay(QStringLiteral("Good"), 1920, 1080, 60);
    const QByteArray before = fileBytes();
    DisplayConfig bad = record(QStringLiteral("Bad"), 2);
    bad.refreshRate = std::numeric_limits<double>::infinity();
    m.addDisplay(bad);
    ASSERT_EQ(m.displays().size(), 2u);
    m.saveDisplays();
    EXPECT_EQ(fileBytes(), before);
}
