#pragma once

#include "model/Result.h"
#include "platform/sway/SwayIpc.h"

#include <QString>

namespace lumbra {

/// Runs one sway command over the IPC, as a line of its configuration would.
class SwayCommand final {
public:
    SwayCommand() = delete;

    /// Done when sway says the command succeeded; otherwise sway's own words, or why it could not
    /// be asked.
    static Result<Done> run(SwayIpc& ipc, const QString& command);
    /// \a text quoted for a command line of sway's: within double quotes, with '"' and '\' escaped.
    static QString quoted(const QString& text);
};

} // namespace lumbra
