#include <QApplication>

#include <gtest/gtest.h>

// The offscreen platform with the screens described in LUMBRA_OFFSCREEN_SCREENS: for the preview
// tests a primary of 1440 × 875 at the origin and a second of 1920 × 1080 to its right, 200 points
// higher; for the main window one small laptop screen.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + LUMBRA_OFFSCREEN_SCREENS);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
