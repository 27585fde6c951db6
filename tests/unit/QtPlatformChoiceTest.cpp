/*
 * Checks when the xcb platform is chosen for Qt, first as a plain function of two strings and then
 * through the process environment. The environment test changes variables shared by the whole
 * process, so guard objects put them back.
 */
#include "app/QtPlatformChoice.h"

#include <gtest/gtest.h>

namespace lumbra {
namespace {

TEST(QtPlatformChoice, AsksForX11WheneverThereIsAnXDisplayAndTheUserHasNotChosen)
{
    struct Case {
        QByteArray display;
        QByteArray userChoice;
        std::optional<QByteArray> expected;
    };
    // Blank strings count as unset on both sides: a choice of " " still gives xcb, and a display
    // of "  " gives none.
    const Case cases[] = {
        {":0", "", "xcb"},
        {":1.0", "", "xcb"},
        {"localhost:10.0", " ", "xcb"},
        // The user's own choice stands, whatever it is.
        {":0", "wayland", std::nullopt},
        {":0", "xcb", std::nullopt},
        {":0", "offscreen", std::nullopt},
        // Without an X display Qt finds what there is.
        {"", "", std::nullopt},
        {"  ", "", std::nullopt},
        {"", "wayland", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display.toStdString() + " / " + c.userChoice.toStdString());
        EXPECT_EQ(QtPlatformChoice::platformFor(c.display, c.userChoice), c.expected);
    }
}

// Puts a variable back as it was, set or not.
class SavedVariable {
public:
    // Whether the variable was set is kept apart from its value, because qgetenv returns an empty
    // array both for an unset variable and for an empty one.
    explicit SavedVariable(const char* name)
        : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_value(qgetenv(name))
    {}
    ~SavedVariable()
    {
        if (m_wasSet)
            qputenv(m_name, m_value);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; string literals do.
    const char* m_name;
    bool m_wasSet;
    QByteArray m_value;
};

TEST(QtPlatformChoice, PutsTheChoiceIntoTheEnvironment)
{
    const SavedVariable display("DISPLAY");
    const SavedVariable platform("QT_QPA_PLATFORM");
    qputenv("DISPLAY", ":7");
    qunsetenv("QT_QPA_PLATFORM");
    QtPlatformChoice::apply();
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray("xcb"));
    qputenv("QT_QPA_PLATFORM", "wayland");
    QtPlatformChoice::apply();
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray("wayland"));
}

} // namespace
} // namespace lumbra
