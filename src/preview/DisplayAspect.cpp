#include "preview/DisplayAspect.h"

#include <cmath>

namespace lumbra {

double DisplayAspect::heightPerWidth(const DisplayConfig& config)
{
    return static_cast<double>(config.height) / static_cast<double>(config.width);
}

double DisplayAspect::height(const DisplayConfig& config, double width)
{
    return width * static_cast<double>(config.height) / static_cast<double>(config.width);
}

int DisplayAspect::roundedHeight(const DisplayConfig& config, double width)
{
    return static_cast<int>(std::lround(height(config, width)));
}

} // namespace lumbra
