#pragma once

#include <array>
#include <vector>

#include <QSize>
#include <QString>
#include <QStringView>

namespace lumbra {

/// One fixed resolution the settings form offers; its label is shown as it is, untranslated.
struct ResolutionPreset {
    QStringView label;
    int width;
    int height;
};

/// The rules behind the display settings form, kept apart from any widget so the form and the
/// display rows share them.
class DisplaySettingsRules final {
public:
    /// The preset index that stands for a size typed by the user.
    static constexpr int customPresetIndex = -1;

    /// The resolution picker's items, in the order shown, which is deliberately not by size.
    static constexpr std::array<ResolutionPreset, 8> resolutionPresets{{
        {u"1280 × 720 (HD)", 1280, 720},
        {u"1920 × 1080 (FHD)", 1920, 1080},
        {u"1920 × 1200 (WUXGA)", 1920, 1200},
        {u"2560 × 1440 (WQHD)", 2560, 1440},
        {u"3840 × 2160 (4K UHD)", 3840, 2160},
        {u"4096 × 2160 (DCI 4K)", 4096, 2160},
        {u"1024 × 768 (XGA)", 1024, 768},
        {u"1280 × 800 (WXGA)", 1280, 800},
    }};

    /// The standard refresh rates in Hz, in the order the picker lists them.
    static constexpr std::array<double, 7> refreshRateChoices{60, 59.94, 50, 30, 29.97, 25, 24};
    /// Rates closer than this are one entry of the menu.
    static constexpr double sameRateTolerance = 0.01;

    /// The size the form describes: the preset's, or the custom one for customPresetIndex.
    /// Not clamped; whoever creates or updates the display does that.
    static QSize resolvedSize(int presetIndex, int customWidth, int customHeight);

    /// The index of the first preset of exactly this size, or customPresetIndex.
    static int matchPreset(int width, int height);

    /// The rates the picker offers: the standard ones, then \a current when it is none of them
    /// exactly, so that a display's own unusual rate stays selectable.
    static std::vector<double> refreshRateOptions(double current);

    /// The label of a rate: rounded to a thousandth of a hertz, then at most six significant
    /// digits without trailing zeros, e.g. "59.94 Hz".
    static QString formatRefreshRate(double rate);
};

} // namespace lumbra
