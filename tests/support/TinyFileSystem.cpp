/*
 * Forks a child that enters its own mount namespace, mounts a tmpfs over the folder and runs the
 * test body there, while the parent waits and turns the exit status into a result. The preparation
 * step runs between mounting and the optional read-only remount. Changes the callbacks make to
 * memory stay in the child; only the exit code comes back.
 */
#include "TinyFileSystem.h"

#include <cstdio>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>

namespace {

bool writeText(const char* path, const QByteArray& text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return written;
}

// A mount namespace of the child's own; without root, inside a user namespace in which the
// child keeps its own user and group ids.
bool enterPrivateMounts()
{
    // The ids are read before unsharing, because inside a new user namespace they read as the
    // overflow id until the maps are written.
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (uid == 0)
        return unshare(CLONE_NEWNS) == 0;
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return false;
    // The order matters: without privileges, the kernel refuses a gid map until setgroups has been
    // denied. Each map has the form "inside outside count", so user 1000 writes "1000 1000 1".
    return writeText("/proc/self/setgroups", "deny") &&
           writeText("/proc/self/uid_map", QByteArray::number(uid) + ' ' + QByteArray::number(uid) + " 1") &&
           writeText("/proc/self/gid_map", QByteArray::number(gid) + ' ' + QByteArray::number(gid) + " 1");
}

} // namespace

int TinyFileSystem::run(const QString& folder, Options options, const std::function<void()>& prepare,
                        const std::function<int()>& body)
{
    // Text still buffered at the fork would be copied into the child and printed twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return unavailable;
    if (child == 0) {
        const QByteArray where = folder.toLocal8Bit();
        const QByteArray size = "size=" + QByteArray::number(options.sizeKiB) + "k,mode=0700";
        // Private propagation first, so the new mount never reaches the machine's namespace.
        if (!enterPrivateMounts() || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", where.constData(), "tmpfs", 0, size.constData()) != 0)
            _exit(unavailable);
        if (prepare)
            prepare();
        if (options.readOnly &&
            mount(nullptr, where.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            _exit(unavailable);
        const int result = body();
        // _exit skips the exit handlers inherited from the parent, and with them the flushing of
        // stdio, so that is done by hand.
        std::fflush(nullptr);
        _exit(result);
    }
    int status = 0;
    // A child killed by a signal, for example by a crash in the body, has no exit code and gives
    // -1.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
