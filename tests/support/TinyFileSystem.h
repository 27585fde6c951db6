#pragma once

#include <functional>

#include <QString>

/// Runs a piece of a test in a child process that sees a small file system of its own (a tmpfs
/// in a private mount namespace) at a folder, so that a full disk or a read-only folder can be
/// met for real without touching the machine's own mounts.
class TinyFileSystem final {
public:
    /// What run() returns when the machine allows no private mount (no user namespaces).
    static constexpr int unavailable = 77;

    struct Options {
        int sizeKiB = 8;
        /// Made read-only after \a prepare has run.
        bool readOnly = false;
    };

    /// In a child process: mounts the tmpfs over \a folder (which must exist), runs \a prepare
    /// (while the folder is still writable), then \a body; the child's exit code is \a body's
    /// result, 0 for success. Checks inside the child report on stderr, since the parent's test
    /// framework does not see them.
    static int run(const QString& folder, Options options, const std::function<void()>& prepare,
                   const std::function<int()>& body);
};
