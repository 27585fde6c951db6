// Starts a program again and again and tells how long each start took from exec until its main
// window was mapped, with the median. tools/startup-timing/compare runs it for the usual cases.
#include "MapWatch.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct Options {
    int runs = 10;
    std::string title = "Lumbra!Lumbra!Lumbra!";
    // Copied in as the program's settings before each run; none: it starts with none.
    std::string settings;
    std::vector<std::string> command;
};

void usage()
{
    std::fprintf(stderr, "usage: lumbra_startup_timing [--runs N] [--title TITLE] [--settings FILE] "
                         "PROGRAM [ARGUMENTS...]\n");
}

bool parse(int argc, char* argv[], Options& options)
{
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        const std::string name = argv[i];
        if (name == "--") {
            ++i;
            break;
        }
        if (i + 1 >= argc)
            return false;
        if (name == "--runs")
            options.runs = std::atoi(argv[++i]);
        else if (name == "--title")
            options.title = argv[++i];
        else if (name == "--settings")
            options.settings = argv[++i];
        else
            return false;
    }
    for (; i < argc; ++i)
        options.command.emplace_back(argv[i]);
    return options.runs > 0 && !options.command.empty();
}

// A fresh configuration and state folder each run, so no run sees what the one before saved.
std::filesystem::path prepareHome(const Options& options)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "lumbra-timing-XXXXXX").string();
    const std::filesystem::path home = mkdtemp(pattern.data());
    std::filesystem::create_directories(home / "config/Lumbra");
    std::filesystem::create_directories(home / "state");
    if (!options.settings.empty())
        std::filesystem::copy_file(options.settings, home / "config/Lumbra/settings.json");
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_STATE_HOME", (home / "state").c_str(), 1);
    return home;
}

// Ends the program as a session would and waits, so the next start finds it gone.
void end(pid_t pid)
{
    kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace

int main(int argc, char* argv[])
{
    Options options;
    if (!parse(argc, argv, options)) {
        usage();
        return 2;
    }
    std::vector<char*> arguments;
    for (std::string& argument : options.command)
        arguments.push_back(argument.data());
    arguments.push_back(nullptr);

    std::vector<double> times;
    for (int run = 0; run < options.runs; ++run) {
        const std::unique_ptr<lumbra::MapWatch> watch = lumbra::MapWatch::connect(options.title);
        if (!watch) {
            std::fprintf(stderr, "no X server at $DISPLAY\n");
            return 1;
        }
        const std::filesystem::path home = prepareHome(options);
        pid_t pid = 0;
        const auto started = std::chrono::steady_clock::now();
        if (posix_spawnp(&pid, arguments[0], nullptr, nullptr, arguments.data(), environ) != 0) {
            std::fprintf(stderr, "cannot start %s\n", arguments[0]);
            return 1;
        }
        const auto mapped = watch->waitForMap(started + std::chrono::seconds(20));
        end(pid);
        std::filesystem::remove_all(home);
        if (!mapped) {
            std::fprintf(stderr, "run %d: no window titled \"%s\" was mapped\n", run + 1,
                         options.title.c_str());
            return 1;
        }
        const double ms = std::chrono::duration<double, std::milli>(*mapped - started).count();
        times.push_back(ms);
        std::printf("run %d: %.1f ms\n", run + 1, ms);
        std::fflush(stdout);
        // The server and the window manager settle after the program's windows and displays go.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    std::sort(times.begin(), times.end());
    const std::size_t n = times.size();
    const double median = n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    std::printf("median: %.1f ms (%zu runs, min %.1f, max %.1f)\n", median, n, times.front(), times.back());
    return 0;
}
