#include "platform/pipewire/VideoStreamParams.h"

#include <cmath>

#include <spa/buffer/buffer.h>
#include <spa/buffer/meta.h>
#include <spa/param/buffers.h>
#include <spa/param/format-utils.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

namespace lumbra {

namespace {

// Far more than the few small objects built here need.
constexpr std::size_t memorySize = 1024;

constexpr int bufferCount = 4;
constexpr int minimumBufferCount = 2;
constexpr int maximumBufferCount = 16;

// Damage beyond this many rectangles comes merged; a preview redraws little more for it.
constexpr int damageRegions = 16;

// For a rate above 0 and at most a few thousand.
spa_fraction fractionOf(double rate)
{
    const double whole = std::round(rate);
    if (std::abs(rate - whole) < 1e-6)
        return SPA_FRACTION(static_cast<std::uint32_t>(whole), 1);
    return SPA_FRACTION(static_cast<std::uint32_t>(std::lround(rate * 1000)), 1000);
}

} // namespace

VideoStreamParams::VideoStreamParams() : m_memory(memorySize) {}

VideoStreamParams VideoStreamParams::offer(const PipeWireStream::Format& format)
{
    VideoStreamParams params;
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(params.m_memory.data(), memorySize);
    spa_rectangle size = SPA_RECTANGLE(static_cast<std::uint32_t>(format.size.width()),
                                       static_cast<std::uint32_t>(format.size.height()));
    // mutter 43 offers only a variable rate (0/1): a fixed one finds no common format, so the wanted
    // rate goes in as the maximum, which its virtual monitor takes as its refresh rate.
    spa_fraction variable = SPA_FRACTION(0, 1);
    spa_fraction maximum = fractionOf(format.maximumRate);
    params.m_pods.push_back(static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
        SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
        SPA_FORMAT_VIDEO_format,
        SPA_POD_CHOICE_ENUM_Id(3, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA),
        SPA_FORMAT_VIDEO_size, SPA_POD_Rectangle(&size), SPA_FORMAT_VIDEO_framerate,
        SPA_POD_Fraction(&variable), SPA_FORMAT_VIDEO_maxFramerate, SPA_POD_Fraction(&maximum))));
    return params;
}

VideoStreamParams VideoStreamParams::buffers()
{
    VideoStreamParams params;
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(params.m_memory.data(), memorySize);
    // Only memory that MAP_BUFFERS maps: the pictures are read where they lie. mutter 43 makes 16
    // buffers unless asked for fewer (130 MB at 1920x1080); a consumer that hands each one back
    // at once needs only a few.
    params.m_pods.push_back(static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
        SPA_POD_CHOICE_RANGE_Int(bufferCount, minimumBufferCount, maximumBufferCount),
        SPA_PARAM_BUFFERS_dataType,
        SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr)))));
    params.m_pods.push_back(static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Header),
        SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_header)))));
    constexpr int region = sizeof(spa_meta_region);
    params.m_pods.push_back(static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
        SPA_POD_Id(SPA_META_VideoDamage), SPA_PARAM_META_size,
        SPA_POD_CHOICE_RANGE_Int(region * damageRegions, region, region * damageRegions))));
    return params;
}

std::optional<PipeWireStream::Format> VideoStreamParams::agreed(const spa_pod* pod)
{
    std::uint32_t mediaType = 0;
    std::uint32_t mediaSubtype = 0;
    if (pod == nullptr || spa_format_parse(pod, &mediaType, &mediaSubtype) < 0 ||
        mediaType != SPA_MEDIA_TYPE_video || mediaSubtype != SPA_MEDIA_SUBTYPE_raw)
        return std::nullopt;
    spa_video_info_raw info{};
    if (spa_format_video_raw_parse(pod, &info) < 0)
        return std::nullopt;
    if (info.format != SPA_VIDEO_FORMAT_BGRx && info.format != SPA_VIDEO_FORMAT_BGRA)
        return std::nullopt;
    if (info.size.width == 0 || info.size.height == 0)
        return std::nullopt;
    PipeWireStream::Format format;
    format.size = QSize(static_cast<int>(info.size.width), static_cast<int>(info.size.height));
    // A variable rate (0/1) leaves only the maximum to tell.
    const spa_fraction rate =
        info.max_framerate.denom != 0 && info.max_framerate.num != 0 ? info.max_framerate : info.framerate;
    format.maximumRate = rate.denom != 0 ? static_cast<double>(rate.num) / rate.denom : 0;
    return format;
}

} // namespace lumbra
