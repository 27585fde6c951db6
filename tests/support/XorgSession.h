#pragma once

#include <QString>

namespace lumbra::test {

/// Points DISPLAY at the shared Xorg test session (the dummy driver with spare outputs), read from
/// LUMBRA_XORG_SESSION_DIR/display. Returns an empty text on success, otherwise why the session
/// cannot be used.
QString useXorgSession();

/// True when a missing Xorg session must fail the tests rather than skip them
/// (LUMBRA_REQUIRE_XORG=1, or CI set).
bool xorgSessionRequired();

} // namespace lumbra::test

// Use at the start of an Xorg test (or in SetUp): skips, or fails in CI, without a session.
#define LUMBRA_REQUIRE_XORG_SESSION()                                                                        \
    do {                                                                                                     \
        const QString lumbraWhy = ::lumbra::test::useXorgSession();                                          \
        if (!lumbraWhy.isEmpty()) {                                                                          \
            if (::lumbra::test::xorgSessionRequired())                                                       \
                FAIL() << "Xorg session required: " << lumbraWhy.toStdString();                              \
            else                                                                                             \
                GTEST_SKIP() << "no Xorg session: " << lumbraWhy.toStdString();                              \
        }                                                                                                    \
    } while (false)
