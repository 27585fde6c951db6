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
    // A rate a hair off a standard one (a monitor's 60.0002 Hz) takes that one's place, so the menu
    // never lists two entries that read the same; the display's own rate is the one kept.
    const auto near = std::find_if(options.begin(), options.end(),
                                   [&](double rate) { return std::abs(rate - current) < sameRateTolerance; });
    if (near != options.end())
        *near = current;
    else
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
