#include <QCoreApplication>

#include <gtest/gtest.h>

// QProcess wants an application object; no event loop runs, every wait is a bounded waitFor*().
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
