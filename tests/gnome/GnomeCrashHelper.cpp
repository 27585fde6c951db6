// lumbra_gnome_crash_helper COUNT
//
// Creates COUNT virtual displays in the GNOME session of its environment, prints "ready" and
// their numbers, then waits for its standard input to close. The tests kill it with SIGKILL in
// between, the way a crashed run ends.

#include "platform/gnome/GnomeDisplayRegistry.h"
#include "platform/gnome/GnomeVirtualDisplayService.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <unistd.h>

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 1;
    auto service =
        lumbra::GnomeVirtualDisplayService::connect(std::make_shared<lumbra::GnomeDisplayRegistry>());
    if (!service) {
        std::fprintf(stderr, "no GNOME screen cast\n");
        return 1;
    }
    std::vector<std::unique_ptr<lumbra::VirtualDisplayHandle>> displays;
    for (int i = 0; i < count; ++i) {
        lumbra::DisplayDescriptor d;
        d.name = QStringLiteral("Crash %1-%2").arg(::getpid()).arg(i);
        d.maxPixelsWide = 800;
        d.maxPixelsHigh = 600;
        auto created = service->createDisplay(d);
        if (!created) {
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
