/*
 * Checks that a file lock admits one holder at a time and comes free again both when its holder
 * lets go and when its holder's process dies. The attempts pass a zero wait, so a taken lock shows
 * up as a null result and not as a delay.
 */
#include "model/FileLock.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace lumbra;

TEST(FileLock, OneHolderAtATimeAndTheNextOnceItLetsGoAndTakesItsFile)
{
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.lock"));
    auto first = FileLock::acquire(path, std::chrono::milliseconds(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(FileLock::acquire(path, std::chrono::milliseconds(0)), nullptr);
    first.reset();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_NE(FileLock::acquire(path, std::chrono::milliseconds(0)), nullptr);
}

// A holder that dies without letting go leaves its file behind, but not its lock.
TEST(FileLock, AHolderThatDiedLeavesNoLock)
{
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.lock"));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, which runs no destructors, so its lock is not let go in the
    // orderly way. The exit code tells the parent whether the lock was held at all.
    if (child == 0) {
        const auto lock = FileLock::acquire(path, std::chrono::milliseconds(0));
        _exit(lock ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_NE(FileLock::acquire(path, std::chrono::milliseconds(0)), nullptr);
}

TEST(FileLock, AFolderThatCannotHoldTheFileGivesNoLock)
{
    EXPECT_EQ(FileLock::acquire(QStringLiteral("/nonexistent/x.lock"), std::chrono::milliseconds(0)),
              nullptr);
}
