#pragma once
// What a host process holds, measured from inside it: memory, kernel handles, GDI and USER
// objects, threads and the windows of the calling thread.
#include <cstdint>
#include <string>

namespace ondavix::reliability {

struct ProcessResources {
    std::int64_t privateBytes = 0; // committed private memory (Wine reports 0)
    std::int64_t pagefileBytes = 0;
    std::int64_t workingSet = 0;
    std::int64_t handles = 0;     // the system's count, or where it reports none (Wine) the open handles found
    std::int64_t gdiObjects = 0;  // 0 under Wine, which does not count them
    std::int64_t userObjects = 0; // 0 under Wine, which does not count them
    std::int64_t threads = 0;
    std::int64_t windows = 0; // windows of the calling thread, children included
};

ProcessResources MeasureProcessResources();

// The memory figure to compare: committed private memory where the system reports it, else the
// page-file usage, else the working set.
std::int64_t MemoryBytes(const ProcessResources& r);

// "private 12.3 MB, working set ..., handles 120, gdi 0, user 0, threads 9, windows 14".
std::string Describe(const ProcessResources& r);

// Prints "<label>: before {...} after {...}" to stdout, so that the figures land in the test log.
void PrintResources(const std::string& label, const ProcessResources& before, const ProcessResources& after);

} // namespace ondavix::reliability
