#pragma once

#include <QString>

namespace lumbra::test {

/// Points DISPLAY at the shared X11 test session, read from LUMBRA_X11_SESSION_DIR/display.
/// Returns an empty text on success, otherwise why the session cannot be used.
QString useX11Session();

/// Points DISPLAY at the X server whose display a session script wrote to <$dirVariable>/display;
/// an empty text on success, otherwise why not.
QString useDisplayOfSession(const char* dirVariable);

/// True when \a requireVariable is "1" or CI is set: a missing session then fails the tests.
bool sessionRequired(const char* requireVariable);

/// True when a missing X11 session must fail the tests rather than skip them
/// (LUMBRA_REQUIRE_X11=1, or CI set).
bool x11SessionRequired();

} // namespace lumbra::test

// Use at the start of an X11 test (or in SetUp): skips, or fails in CI, without a session.
#define LUMBRA_REQUIRE_X11_SESSION()                                                                         \
    do {                                                                                                     \
        const QString lumbraWhy = ::lumbra::test::useX11Session();                                           \
        if (!lumbraWhy.isEmpty()) {                                                                          \
            if (::lumbra::test::x11SessionRequired())                                                        \
                FAIL() << "X11 session required: " << lumbraWhy.toStdString();                               \
            else                                                                                             \
                GTEST_SKIP() << "no X11 session: " << lumbraWhy.toStdString();                               \
        }                                                                                                    \
    } while (false)
