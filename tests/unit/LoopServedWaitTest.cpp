#include "platform/gnome/LoopServedWait.h"

#include <chrono>
#include <future>
#include <thread>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

using namespace lumbra;
using namespace std::chrono_literals;

class LoopServedWaitTest : public ::testing::Test {
protected:
    int m_argc = 0;
    QCoreApplication m_app{m_argc, nullptr};
};

// The work waits for something only the event loop does; it can end only if the loop is served
// while it runs, and run() returns only once it has.
TEST_F(LoopServedWaitTest, TheEventLoopRunsWhileTheWorkWaitsForIt)
{
    std::promise<void> posted;
    std::future<void> seen = posted.get_future();
    QTimer::singleShot(0, QCoreApplication::instance(), [&] { posted.set_value(); });
    std::future_status status = std::future_status::timeout;
    bool onAnotherThread = false;
    const QThread* caller = QThread::currentThread();
    LoopServedWait::run([&] {
        onAnotherThread = QThread::currentThread() != caller;
        status = seen.wait_for(10s);
    });
    EXPECT_TRUE(onAnotherThread);
    EXPECT_EQ(status, std::future_status::ready) << "the loop did not run while the work waited";
}

// Off the application's thread the work runs right there, as the loop there is not the one to serve.
TEST_F(LoopServedWaitTest, OffTheApplicationsThreadTheWorkRunsInPlace)
{
    std::thread::id ranOn;
    std::thread([&] {
        LoopServedWait::run([&] { ranOn = std::this_thread::get_id(); });
        EXPECT_EQ(ranOn, std::this_thread::get_id());
    }).join();
    EXPECT_NE(ranOn, std::thread::id());
}
