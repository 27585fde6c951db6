#pragma once

#include "model/Result.h"
#include "platform/wlr/WaylandPointers.h"

#include <cstddef>
#include <cstdint>
#include <memory>

#include <QSize>

namespace lumbra {

/// A wl_buffer in memory this process maps, for the compositor to copy pictures into. The
/// memory is anonymous (a memfd), so no other process can open it and nothing is left after a
/// crash.
class ShmBuffer final {
public:
    /// Makes a buffer of \a size with \a stride bytes a row in wl_shm \a format.
    static Result<std::unique_ptr<ShmBuffer>> make(wl_shm* shm, QSize size, int stride, std::uint32_t format);
    ~ShmBuffer();

    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    wl_buffer* buffer() const { return m_buffer.get(); }
    unsigned char* pixels() const { return static_cast<unsigned char*>(m_memory); }
    QSize size() const { return m_size; }
    int stride() const { return m_stride; }
    std::uint32_t format() const { return m_format; }

private:
    ShmBuffer() = default;

    WaylandPtr<wl_buffer> m_buffer;
    void* m_memory = nullptr;
    std::size_t m_bytes = 0;
    QSize m_size;
    int m_stride = 0;
    std::uint32_t m_format = 0;
};

} // namespace lumbra
