#pragma once

#include <chrono>
#include <memory>

#include <QString>

namespace lumbra {

/// An exclusive lock on a file, held for as long as the object lives, through the system's
/// advisory locks (flock): nothing is written to the file or synced to disk, and a holder that
/// dies lets go with its last descriptor, so no lock is ever left stale. The file is made when
/// missing and left in place.
class FileLock final {
public:
    /// The lock on \a path, waiting up to \a wait for another holder; null when it cannot be had.
    static std::unique_ptr<FileLock> acquire(const QString& path, std::chrono::milliseconds wait);
    ~FileLock();

    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    explicit FileLock(int descriptor) : m_descriptor(descriptor) {}

    int m_descriptor;
};

} // namespace lumbra
