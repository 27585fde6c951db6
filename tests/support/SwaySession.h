#pragma once

#include <QString>

namespace lumbra::test {

/// Points this process at the shared headless sway test session: every assignment in
/// LUMBRA_SWAY_SESSION_DIR/env goes into the environment (runtime folder, SWAYSOCK, the Wayland
/// and XWayland displays, the session's user). Returns an empty text on success, otherwise why the
/// session cannot be used.
QString useSwaySession();

/// True when a missing sway session must fail the tests rather than skip them
/// (LUMBRA_REQUIRE_SWAY=1, or CI set).
bool swaySessionRequired();

} // namespace lumbra::test

// Use at the start of a sway test (or in SetUp): skips, or fails in CI, without a session.
#define LUMBRA_REQUIRE_SWAY_SESSION()                                                                        \
    do {                                                                                                     \
        const QString lumbraWhy = ::lumbra::test::useSwaySession();                                          \
        if (!lumbraWhy.isEmpty()) {                                                                          \
            if (::lumbra::test::swaySessionRequired())                                                       \
                FAIL() << "sway session required: " << lumbraWhy.toStdString();                              \
            else                                                                                             \
                GTEST_SKIP() << "no sway session: " << lumbraWhy.toStdString();                              \
        }                                                                                                    \
    } while (false)
