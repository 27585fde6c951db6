// lumbra_x11_crash_helper COUNT
//
// Creates COUNT virtual displays on $DISPLAY, prints "ready" and their IDs, then waits for its
// standard input to close. The X11 tests kill it with SIGKILL in between to leave monitors behind
// the way a crashed run does.

#include "platform/x11/X11VirtualDisplayService.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <unistd.h>

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 1;
    auto service = lumbra::X11VirtualDisplayService::connect();
    if (!service) {
        std::fprintf(stderr, "no X server with RandR 1.5\n");
        return 1;
    }
    std::vector<std::unique_ptr<lumbra::VirtualDisplayHandle>> displays;
    for (int i = 0; i < count; ++i) {
        lumbra::DisplayDescriptor d;
        d.name = QStringLiteral("Crash %1-%2").arg(::getpid()).arg(i);
        d.maxPixelsWide = 800;
        d.maxPixelsHigh = 600;
        d.widthMM = 211;
        d.heightMM = 158;
        d.serialNum = static_cast<std::uint32_t>(i);
        auto created = service->createDisplay(d);
        if (!created || !created.value()->applySettings({0, {{800, 600, 60}}})) {
            std::fprintf(stderr, "display %d refused\n", i);
            return 1;
        }
        displays.push_back(std::move(created.value()));
    }
    std::printf("ready");
    for (const auto& display : displays)
        std::printf(" %u", display->displayID());
    std::printf("\n");
    std::fflush(stdout);
    char buffer[64];
    while (::read(STDIN_FILENO, buffer, sizeof(buffer)) > 0) {
    }
    return 0;
}
