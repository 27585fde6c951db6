/*
 * Gets a System V segment, maps it, and ties both to one object whose destructor removes and
 * unmaps it.
 */
#include "platform/x11/ShmSegment.h"

#include <sys/ipc.h>
#include <sys/shm.h>

namespace lumbra {

std::unique_ptr<ShmSegment> ShmSegment::create(std::size_t size)
{
    const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (id < 0)
        return nullptr;
    void* data = shmat(id, nullptr, 0);
    if (data == reinterpret_cast<void*>(-1)) {
        // A segment outlives its process unless removed, and no object exists yet to do it.
        shmctl(id, IPC_RMID, nullptr);
        return nullptr;
    }
    return std::unique_ptr<ShmSegment>(new ShmSegment(id, static_cast<std::uint8_t*>(data), size));
}

ShmSegment::ShmSegment(int id, std::uint8_t* data, std::size_t size) : m_id(id), m_data(data), m_size(size) {}

ShmSegment::~ShmSegment()
{
    // Does not pull the memory away from the X server: it goes with the last detach.
    markForRemoval();
    shmdt(m_data);
}

void ShmSegment::markForRemoval()
{
    if (m_markedForRemoval)
        return;
    shmctl(m_id, IPC_RMID, nullptr);
    m_markedForRemoval = true;
}

} // namespace lumbra
