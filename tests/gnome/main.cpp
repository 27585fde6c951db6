#include <QCoreApplication>

#include <gtest/gtest.h>

// QtDBus delivers mutter's signals through the event loop, which the tests run while they wait.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
