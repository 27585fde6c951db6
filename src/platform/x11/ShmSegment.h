#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace lumbra {

/// A private System V shared-memory segment (mode 0600) mapped into this process. The memory
/// stays mapped while this object lives, whatever happens to the X connection it was shown to.
class ShmSegment final {
public:
    /// Nothing when the system refuses a segment of \a size bytes.
    static std::unique_ptr<ShmSegment> create(std::size_t size);
    ~ShmSegment();

    ShmSegment(const ShmSegment&) = delete;
    ShmSegment& operator=(const ShmSegment&) = delete;

    int id() const { return m_id; }
    std::uint8_t* data() const { return m_data; }
    std::size_t size() const { return m_size; }

    /// Lets the system remove the segment once every process has detached it, so that a crash
    /// cannot leak it. Call it once the X server has attached the segment.
    void markForRemoval();

private:
    ShmSegment(int id, std::uint8_t* data, std::size_t size);

    int m_id;
    std::uint8_t* m_data;
    std::size_t m_size;
    bool m_markedForRemoval = false;
};

} // namespace lumbra
