#pragma once

#include "platform/CaptureService.h"
#include "platform/Scheduler.h"
#include "platform/WakeNotifier.h"

namespace lumbra {

/// What every preview's capture shares: the main queue, the desktop's capture and wake services,
/// and whether this run of the program has asked for capture access yet.
struct CaptureContext {
    Scheduler& scheduler;
    CaptureService& captureService;
    WakeNotifier& wakeNotifier;
    bool didRequestCaptureAccess = false;
};

} // namespace lumbra
