#pragma once

#include <QSize>

namespace lumbra {
class CaptureService;
struct CaptureTarget;
struct StreamSettings;
} // namespace lumbra

namespace lumbra::bench {

/// A preview's stream in a bench's child process: \a target captured through \a service at
/// \a outputSize, and "count N" printed four times a second with the complete frames so far,
/// until standard input closes. Returns the exit status: 2 when the capture fails.
class CountingPreview final {
public:
    static int run(CaptureService& service, const CaptureTarget& target, const StreamSettings& settings,
                   QSize outputSize);
};

} // namespace lumbra::bench
