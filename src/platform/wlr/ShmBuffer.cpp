/*
 * Makes pixel memory that this process and the compositor share. The factory checks the requested
 * geometry, sizes a memfd, maps it here and passes the same descriptor to the compositor as a
 * pool, from which one buffer is cut at offset 0. Each failure comes back as a reason, with the
 * descriptor closed on the way out.
 */
#include "platform/wlr/ShmBuffer.h"

#include <cerrno>
#include <cstring>
#include <limits>

#include <sys/mman.h>
#include <unistd.h>

namespace lumbra {

namespace {

QString lastError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

Result<std::unique_ptr<ShmBuffer>> ShmBuffer::make(wl_shm* shm, QSize size, int stride, std::uint32_t format)
{
    using Made = Result<std::unique_ptr<ShmBuffer>>;
    // A row needs at least four bytes a pixel: a width of 1920 takes a stride of 7680 or more, and
    // what exceeds that is padding.
    if (size.isEmpty() || stride < size.width() * 4)
        return Made::failed(QStringLiteral("The compositor asked for a buffer of %1×%2 with %3 bytes a row")
                                .arg(size.width())
                                .arg(size.height())
                                .arg(stride));
    // Widened before multiplying, so the product cannot overflow an int: 30000 rows of 120000
    // bytes give 3600000000, which the check below turns away.
    const std::size_t bytes = std::size_t(stride) * std::size_t(size.height());
    // A pool's size is a 32-bit number.
    if (bytes > std::size_t(std::numeric_limits<std::int32_t>::max()))
        return Made::failed(QStringLiteral("The compositor's pictures of %1×%2 are too large to copy")
                                .arg(size.width())
                                .arg(size.height()));
    std::unique_ptr<ShmBuffer> made(new ShmBuffer);
    made->m_bytes = bytes;
    const int fd = memfd_create("lumbra-screencopy", MFD_CLOEXEC);
    if (fd < 0)
        return Made::failed(QStringLiteral("No memory for the pictures: %1").arg(lastError()));
    if (ftruncate(fd, off_t(made->m_bytes)) != 0) {
        // Read before close, which may change errno.
        const QString why = lastError();
        close(fd);
        return Made::failed(QStringLiteral("No memory for the pictures: %1").arg(why));
    }
    void* memory = mmap(nullptr, made->m_bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        const QString why = lastError();
        close(fd);
        return Made::failed(QStringLiteral("No memory for the pictures: %1").arg(why));
    }
    made->m_memory = memory;
    // The compositor maps the memory when the pool is made; the descriptor is not needed after.
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, std::int32_t(made->m_bytes));
    close(fd);
    made->m_buffer.reset(wl_shm_pool_create_buffer(pool, 0, size.width(), size.height(), stride, format));
    // The buffer keeps the pool's memory alive in the compositor, so the pool can go at once.
    wl_shm_pool_destroy(pool);
    made->m_size = size;
    made->m_stride = stride;
    made->m_format = format;
    return Made::done(std::move(made));
}

ShmBuffer::~ShmBuffer()
{
    m_buffer.reset();
    if (m_memory)
        munmap(m_memory, m_bytes);
}

} // namespace lumbra
