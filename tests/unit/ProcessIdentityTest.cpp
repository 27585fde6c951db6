/*
 * Checks that a process is recognised by pid and start time together, and that a forked child has
 * no start time once it has exited, both before and after it is reaped.
 */
#include "platform/ProcessIdentity.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace lumbra {
namespace {

TEST(ProcessIdentity, KnowsThisProcessByPidAndStartTime)
{
    const ProcessIdentity self = ProcessIdentity::current();
    EXPECT_EQ(self.pid, ::getpid());
    EXPECT_GT(self.startTime, 0u);
    EXPECT_TRUE(self.isRunning());

    ProcessIdentity reused = self;
    reused.startTime += 1;
    EXPECT_FALSE(reused.isRunning()) << "same pid, other process";

    // Copied from the record whose start time is already wrong on this host, so only the changed
    // host name can turn the answer to true.
    ProcessIdentity elsewhere = reused;
    elsewhere.host = self.host + QStringLiteral(".elsewhere");
    EXPECT_TRUE(elsewhere.isRunning()) << "a process on another host cannot be checked";
}

TEST(ProcessIdentity, AProcessThatEndedIsNotRunning)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(0);
    // Still a zombie: the kernel keeps its entry until it is reaped.
    siginfo_t info{};
    // WNOWAIT blocks until the child has exited but leaves it unreaped, so the zombie check cannot
    // run too early and waitpid can still collect the child.
    ASSERT_EQ(::waitid(P_PID, child, &info, WEXITED | WNOWAIT), 0);
    EXPECT_FALSE(ProcessIdentity::startTimeOf(child)) << "zombie";
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    EXPECT_FALSE(ProcessIdentity::startTimeOf(child));
    EXPECT_FALSE(ProcessIdentity::startTimeOf(0));
    EXPECT_FALSE(ProcessIdentity::startTimeOf(-1));
}

} // namespace
} // namespace lumbra
