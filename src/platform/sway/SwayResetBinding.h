#pragma once

#include "platform/sway/SwayIpc.h"

#include <QKeyCombination>
#include <QString>
#include <QStringList>

namespace lumbra {

/// The reset combination as a sway key binding for the session, added over the IPC, so that it
/// reaches the program from any window; never over a binding of the user's.
class SwayResetBinding final {
public:
    enum class Outcome {
        Added,
        /// The user's configuration binds the combination already; holder says to what.
        Taken,
        /// Sway is in another binding mode than its default one, where a binding added now would go.
        OtherMode,
        /// The program's path holds characters that a sway command line cannot carry safely.
        UnwritablePath,
        /// The combination has no name in sway's words.
        NoName,
        /// Sway refused or did not answer; holder has its words.
        Refused,
    };
    struct Result {
        Outcome outcome;
        QString holder;
    };

    SwayResetBinding() = delete;

    /// Binds \a combination to run \a program with \a arguments, unless the configuration that
    /// sway loaded (with its includes, read from the disk relative to it) binds it already.
    static Result ensure(SwayIpc& ipc, QKeyCombination combination, const QString& program,
                         const QStringList& arguments);
    /// The command that binds \a keys to run \a program with \a arguments; empty when one of them
    /// holds a character that cannot be written there safely.
    static QString bindCommand(const QString& keys, const QString& program, const QStringList& arguments);
};

} // namespace lumbra
