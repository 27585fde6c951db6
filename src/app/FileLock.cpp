#include "app/FileLock.h"

#include <algorithm>
#include <thread>

#include <QDeadlineTimer>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace lumbra {

namespace {

// How often a held lock is tried again; the holders here keep it for milliseconds.
constexpr std::chrono::milliseconds retryInterval{5};

} // namespace

std::unique_ptr<FileLock> FileLock::acquire(const QString& path, std::chrono::milliseconds wait)
{
    const QByteArray name = QFile::encodeName(path);
    int descriptor = -1;
    do {
        descriptor = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        return nullptr;
    const QDeadlineTimer deadline(wait);
    for (;;) {
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
            return std::unique_ptr<FileLock>(new FileLock(descriptor));
        if (errno != EINTR && (errno != EWOULDBLOCK || deadline.hasExpired()))
            break;
        if (errno == EWOULDBLOCK)
            std::this_thread::sleep_for(
                std::min(retryInterval, std::chrono::milliseconds(deadline.remainingTime())));
    }
    ::close(descriptor);
    return nullptr;
}

FileLock::~FileLock()
{
    // Closing the last descriptor releases the lock.
    ::close(m_descriptor);
}

} // namespace lumbra
