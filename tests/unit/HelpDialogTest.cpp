#include "ui/HelpDialog.h"

#include <gtest/gtest.h>

using namespace lumbra;

namespace {

// Help shows the users' part of the README that is built in: from "Using it" to the end mark,
// none of the developers' sections.
TEST(HelpDialog, ShowsTheUsersPartOfTheBuiltInReadme)
{
    const QString readme = HelpDialog::readme();
    ASSERT_FALSE(readme.isEmpty()) << "the README is not built in";
    const QString guide = HelpDialog::userGuide(readme);
    EXPECT_TRUE(guide.startsWith(QStringLiteral("## Using it"))) << guide.left(80).toStdString();
    for (const char* heading : {"## Desktops", "## Settings", "## Monitors and crashes"})
        EXPECT_TRUE(guide.contains(QLatin1String(heading))) << heading;
    for (const char* heading : {"## Quick start", "## Benchmark", "## Tests", "## Fuzzing", "<!--"})
        EXPECT_FALSE(guide.contains(QLatin1String(heading))) << heading;

    // Without its marks the whole text is shown rather than nothing.
    const QString unmarked = QStringLiteral("# Lumbra\n\n## Using it\n");
    EXPECT_EQ(HelpDialog::userGuide(unmarked), unmarked);
}

} // namespace
