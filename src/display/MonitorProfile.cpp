#include "display/MonitorProfile.h"

namespace lumbra {

namespace {

// -0.0 == 0.0 but their bits differ; adding 0.0 turns -0.0 into +0.0 and leaves the rest alone.
double normalised(double value)
{
    return value + 0.0;
}

} // namespace

std::size_t qHash(const MonitorProfile& p, std::size_t seed) noexcept
{
    return qHashMulti(seed, p.id, p.name, p.vendorID, p.productID, p.width, p.height,
                      normalised(p.refreshRate), normalised(p.widthMM), normalised(p.heightMM));
}

} // namespace lumbra
