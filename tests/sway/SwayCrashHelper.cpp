// lumbra_sway_crash_helper RECORDS
//
// Makes one display in the sway session of its environment (SWAYSOCK), publishing it in the
// record file RECORDS, prints "ready" and the output's name, then waits for its standard input to
// close. The tests kill it with SIGKILL in between, the way a crashed run ends.

#include "platform/sway/SwayDisplayRegistry.h"
#include "platform/sway/SwayVirtualDisplayService.h"

#include <cstdio>
#include <memory>

#include <QCoreApplication>

#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    auto registry = std::make_shared<lumbra::SwayDisplayRegistry>();
    auto service = lumbra::SwayVirtualDisplayService::connect(qEnvironmentVariable("SWAYSOCK"), registry,
                                                              {QString::fromLocal8Bit(argv[1]), {}});
    if (!service) {
        std::fprintf(stderr, "no sway IPC\n");
        return 1;
    }
    lumbra::DisplayDescriptor d;
    d.name = QStringLiteral("Crash %1").arg(::getpid());
    d.maxPixelsWide = 800;
    d.maxPixelsHigh = 600;
    auto created = service->createDisplay(d);
    if (!created) {
        std::fprintf(stderr, "display refused\n");
        return 1;
    }
    std::printf("ready %s\n", qPrintable(registry->outputNameOf(created.value()->displayID())));
    std::fflush(stdout);
    char buffer[64];
    while (::read(STDIN_FILENO, buffer, sizeof(buffer)) > 0) {
    }
    return 0;
}
