#include <QApplication>

#include <gtest/gtest.h>

// Real widgets and a real event loop, without a display server: the offscreen platform draws
// into memory, the same on every machine.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
