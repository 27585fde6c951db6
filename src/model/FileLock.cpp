#include "model/FileLock.h"

#include <algorithm>
#include <thread>

#include <QDeadlineTimer>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumbra {

namespace {

// How often a held lock is tried again; the holders here keep it for milliseconds.
constexpr std::chrono::milliseconds retryInterval{5};

int openFile(const QByteArray& name)
{
    int descriptor = -1;
    do {
        descriptor = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

// Whether \a descriptor is still the file at \a name: a holder removes the file as it lets go,
// so a lock taken on the file it removed guards nothing.
bool isStillThere(int descriptor, const QByteArray& name)
{
    struct stat held {};
    struct stat there {};
    return ::fstat(descriptor, &held) == 0 && ::stat(name.constData(), &there) == 0 &&
           held.st_dev == there.st_dev && held.st_ino == there.st_ino;
}

} // namespace

std::unique_ptr<FileLock> FileLock::acquire(const QString& path, std::chrono::milliseconds wait)
{
    const QByteArray name = QFile::encodeName(path);
    const QDeadlineTimer deadline(wait);
    for (;;) {
        const int descriptor = openFile(name);
        if (descriptor < 0)
            return nullptr;
        int locked = -1;
        do {
            locked = ::flock(descriptor, LOCK_EX | LOCK_NB);
            if (locked != 0 && errno == EWOULDBLOCK && !deadline.hasExpired())
                std::this_thread::sleep_for(
                    std::min(retryInterval, std::chrono::milliseconds(deadline.remainingTime())));
        } while (locked != 0 && (errno == EINTR || (errno == EWOULDBLOCK && !deadline.hasExpired())));
        if (locked != 0) {
            ::close(descriptor);
            return nullptr;
        }
        if (isStillThere(descriptor, name))
            return std::unique_ptr<FileLock>(new FileLock(descriptor, name));
        // Removed by the holder before us while we waited: the lock is on the file there now.
        ::close(descriptor);
    }
}

FileLock::~FileLock()
{
    // Removed while still held, so whoever waits on this file finds it gone and takes the new one.
    ::unlink(m_name.constData());
    ::close(m_descriptor);
}

} // namespace lumbra
