#pragma once

#include <chrono>
#include <memory>
#include <utility>

#include <QByteArray>
#include <QString>

namespace lumbra {

/// An exclusive lock on a file, held for as long as the object lives, through the system's
/// advisory locks (flock): nothing is written to the file or synced to disk, and a holder that
/// dies lets go with its last descriptor, so no lock is ever left stale. The file is made when
/// missing and removed as the lock goes; only a holder that died leaves it behind, unlocked.
class FileLock final {
public:
    /// The lock on \a path, waiting up to \a wait for another holder; null when it cannot be had.
    static std::unique_ptr<FileLock> acquire(const QString& path, std::chrono::milliseconds wait);
    ~FileLock();

    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    FileLock(int descriptor, QByteArray name) : m_descriptor(descriptor), m_name(std::move(name)) {}

    int m_descriptor;
    QByteArray m_name;
};

} // namespace lumbra
