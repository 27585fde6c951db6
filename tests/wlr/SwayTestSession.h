#pragma once

#include "SwaySession.h"

#include <optional>
#include <vector>

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QStringList>

namespace lumbra::test {

/// The shared headless sway test session's IPC socket (scripts/sway-session), for commands as root
/// may use it; its environment is taken in by LUMBRA_REQUIRE_SWAY_SESSION (SwaySession.h).
class SwayTestSession final {
public:
    struct Output {
        QString name;
        QRect rect; ///< in the layout's coordinates
    };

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
