#include "app/ProcessEnd.h"

#include <chrono>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace lumbra {
namespace {

using namespace std::chrono_literals;

TEST(ProcessEnd, AChildHasEndedOnceItExitsEvenBeforeItIsCollected)
{
    EXPECT_FALSE(ProcessEnd::hasEnded(QCoreApplication::applicationPid()));
    EXPECT_FALSE(ProcessEnd::waitFor(QCoreApplication::applicationPid(), 0ms));

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Runs until the parent closes its end.
        char byte;
        ::close(ready[1]);
        (void)!::read(ready[0], &byte, 1);
        ::_exit(0);
    }
    ::close(ready[0]);
    EXPECT_FALSE(ProcessEnd::hasEnded(child));

    ::close(ready[1]);
    // Not collected yet: a zombie, which has ended all the same.
    EXPECT_TRUE(ProcessEnd::waitFor(child, 5s));
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(ProcessEnd::hasEnded(child));
}

} // namespace
} // namespace lumbra
