/*
 * Measures a process's processor time over a period by reading each thread's running total at both
 * ends and matching the two readings by thread id.
 */
#include "ProcessCpu.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace lumbra::bench {

std::optional<ProcessCpu::Sample> ProcessCpu::sample(pid_t pid)
{
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    std::filesystem::directory_iterator it(tasks, error);
    if (error)
        return std::nullopt;
    Sample sample;
    for (const std::filesystem::directory_entry& task : it) {
        std::ifstream file(task.path() / "schedstat");
        std::uint64_t ran = 0;
        // A thread that ends while the folder is read has no file left: it is not counted.
        if (file >> ran)
            sample[pid_t(std::atoi(task.path().filename().c_str()))] = ran;
    }
    if (sample.empty())
        return std::nullopt;
    return sample;
}

double ProcessCpu::secondsBetween(const Sample& before, const Sample& after)
{
    std::uint64_t ran = 0;
    // If thread 10 goes from 2.0e9 to 2.5e9 and a new thread 11 stands at 1e8, the sum is 6e8 and
    // the result 0.6 s.
    for (const auto& [thread, total] : after) {
        const auto earlier = before.find(thread);
        const std::uint64_t start = earlier == before.end() ? 0 : earlier->second;
        // The totals are unsigned, so a smaller later one would wrap to a huge difference; it adds
        // nothing instead.
        if (total >= start)
            ran += total - start;
    }
    return double(ran) / 1e9;
}

} // namespace lumbra::bench
