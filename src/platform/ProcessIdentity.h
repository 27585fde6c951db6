#pragma once

#include <cstdint>
#include <optional>

#include <QString>

namespace lumbra {

/// Which process on which host: a pid together with the process's start time, so that a pid
/// the kernel has handed to a new process is not taken for the old one.
struct ProcessIdentity {
    std::int64_t pid = 0;
    std::uint64_t startTime = 0; ///< field 22 of /proc/<pid>/stat: clock ticks after boot
    QString host;
    friend bool operator==(const ProcessIdentity&, const ProcessIdentity&) = default;

    /// This process.
    static ProcessIdentity current();

    /// The start time of process \a pid on this host, or nothing when it does not run (a zombie
    /// does not).
    static std::optional<std::uint64_t> startTimeOf(std::int64_t pid);

    /// The name of this host, as recorded for each process.
    static QString hostName();

    /// True when this identity names a process that runs on this host now. An identity of
    /// another host is never known to be gone, so it counts as running.
    bool isRunning() const;
};

} // namespace lumbra
