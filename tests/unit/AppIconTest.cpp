#include "ui/AppIcon.h"

#include <gtest/gtest.h>

using namespace lumbra;

// The built-in icon is there in every size it is drawn at, for a build that is not installed.
TEST(AppIcon, TheBuiltInIconHasItsPictures)
{
    const QIcon icon = AppIcon::bundled();
    EXPECT_EQ(icon.availableSizes(), (QList<QSize>{QSize(48, 48), QSize(128, 128), QSize(256, 256)}));
    EXPECT_FALSE(icon.pixmap(64).isNull());
    EXPECT_FALSE(AppIcon::icon().isNull());
}
