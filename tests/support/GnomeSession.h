#pragma once

#include <QString>

namespace lumbra::test {

/// Points this process at the shared headless GNOME test session: every assignment in
/// LUMBRA_GNOME_SESSION_DIR/env goes into the environment (session bus, runtime folder,
/// Wayland and XWayland displays). Returns an empty text on success, otherwise why the session
/// cannot be used.
QString useGnomeSession();

/// True when a missing GNOME session must fail the tests rather than skip them
/// (LUMBRA_REQUIRE_GNOME=1, or CI set).
bool gnomeSessionRequired();

} // namespace lumbra::test

// Use at the start of a GNOME test (or in SetUp): skips, or fails in CI, without a session.
#define LUMBRA_REQUIRE_GNOME_SESSION()                                                                       \
    do {                                                                                                     \
        const QString lumbraWhy = ::lumbra::test::useGnomeSession();                                         \
        if (!lumbraWhy.isEmpty()) {                                                                          \
            if (::lumbra::test::gnomeSessionRequired())                                                      \
                FAIL() << "GNOME session required: " << lumbraWhy.toStdString();                             \
            else                                                                                             \
                GTEST_SKIP() << "no GNOME session: " << lumbraWhy.toStdString();                             \
        }                                                                                                    \
    } while (false)
