#include "ui/DisplaySettingsRules.h"

#include <algorithm>
#include <cmath>

namespace lumbra {

QSize DisplaySettingsRules::resolvedSize(int presetIndex, int customWidth, int customHeight)
{
    if (presetIndex == customPresetIndex)
        return QSize(customWidth, customHeight);
    Q_ASSERT(presetIndex >= 0 && presetIndex < int(resolutionPresets.size()));
    const ResolutionPreset& preset = resolutionPresets[std::size_t(presetIndex)];
    return QSize(preset.width, preset.height);
}

int DisplaySettingsRules::matchPreset(int width, int height)
{
    const auto found =
        std::find_if(resolutionPresets.begin(), resolutionPresets.end(),
                     [&](const ResolutionPreset& p) { return p.width == width && p.height == height; });
    if (found == resolutionPresets.end())
        return customPresetIndex;
    return int(found - resolutionPresets.begin());
}

std::vector<double> DisplaySettingsRules::refreshRateOptions(double current)
{
    std::vector<double> options(refreshRateChoices.begin(), refreshRateChoices.end());
    // Exact comparison on purpose: a rate a hair off a standard one is the display's own.
    if (std::find(options.begin(), options.end(), current) == options.end())
        options.push_back(current);
    return options;
}

QString DisplaySettingsRules::formatRefreshRate(double rate)
{
    // std::round takes halves away from zero. asprintf formats in the C locale whatever the
    // process locale is, so the label reads the same in every language.
    const double rounded = std::round(rate * 1000) / 1000;
    return QString::asprintf("%g Hz", rounded);
}

} // namespace lumbra
