#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QStringList>

namespace lumbra::test {

/// The shared headless sway test session (scripts/sway-session): its environment taken into this
/// process, and its IPC socket for commands, as root may use it.
class SwayTestSession final {
public:
    struct Output {
        QString name;
        QRect rect; ///< in the layout's coordinates
    };

    /// Puts every assignment of LUMBRA_SWAY_SESSION_DIR/env into the environment; why not, or
    /// nothing on success.
    static QString use();
    /// True when a missing session must fail the tests rather than skip them (CI).
    static bool required();

    /// Runs sway \a commands (one IPC message); the reply, or nothing when the socket failed.
    static std::optional<QByteArray> command(const QString& commands);
    /// Whether every command of \a commands succeeded.
    static bool succeeds(const QString& commands);
    static std::vector<Output> outputs();
    /// A new headless output of \a size, right of the others; its name, empty on a failure.
    static QString createOutput(QSize size);

    /// A program run as the session's user, who alone may use its X display.
    static QStringList asSessionUser(const QStringList& program);

private:
    static std::optional<QByteArray> message(std::uint32_t type, const QByteArray& payload);
};

} // namespace lumbra::test

// Use at the start of a sway test (or in SetUp): skips, or fails in CI, without a session.
#define LUMBRA_REQUIRE_SWAY_SESSION()                                                                        \
    do {                                                                                                     \
        const QString lumbraWhy = ::lumbra::test::SwayTestSession::use();                                    \
        if (!lumbraWhy.isEmpty()) {                                                                          \
            if (::lumbra::test::SwayTestSession::required())                                                 \
                FAIL() << "sway session required: " << lumbraWhy.toStdString();                              \
            else                                                                                             \
                GTEST_SKIP() << "no sway session: " << lumbraWhy.toStdString();                              \
        }                                                                                                    \
    } while (false)
