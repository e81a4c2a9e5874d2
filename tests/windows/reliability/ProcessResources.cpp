#include "ProcessResources.h"

#include <windows.h>

#include <psapi.h>
#include <tlhelp32.h>

#include <cstdio>

namespace ondavix::reliability {
namespace {

std::int64_t CountThreads() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    std::int64_t count = 0;
    const DWORD self = GetCurrentProcessId();
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == self) ++count;
    }
    CloseHandle(snapshot);
    return count;
}

BOOL CALLBACK CountChild(HWND, LPARAM counter) {
    ++*reinterpret_cast<std::int64_t*>(counter);
    return TRUE;
}

BOOL CALLBACK CountTopLevel(HWND hwnd, LPARAM counter) {
    ++*reinterpret_cast<std::int64_t*>(counter);
    EnumChildWindows(hwnd, CountChild, counter);
    return TRUE;
}

std::int64_t CountThreadWindows() {
    std::int64_t count = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountTopLevel, reinterpret_cast<LPARAM>(&count));
    return count;
}

// Open kernel handles found by asking after every handle value in turn. Wine answers
// GetProcessHandleCount with 0 but hands out handles as the lowest free multiple of 4, so the values
// in use stay dense: a long run of values that are not handles ends the search.
std::int64_t CountHandlesByProbing() {
    constexpr std::uintptr_t kGiveUpAfter = 4096; // handle values in a row that are not handles
    std::int64_t count = 0;
    std::uintptr_t misses = 0;
    for (std::uintptr_t value = 4; misses < kGiveUpAfter; value += 4) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) {
            ++count;
            misses = 0;
        } else {
            ++misses;
        }
    }
    return count;
}

} // namespace

ProcessResources MeasureProcessResources() {
    ProcessResources r;
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof memory;
    if (GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory)) {
        r.privateBytes = static_cast<std::int64_t>(memory.PrivateUsage);
        r.pagefileBytes = static_cast<std::int64_t>(memory.PagefileUsage);
        r.workingSet = static_cast<std::int64_t>(memory.WorkingSetSize);
    }
    DWORD handles = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &handles)) r.handles = handles;
    if (r.handles == 0) r.handles = CountHandlesByProbing();
    // Wine counts neither (both read 0): these bounds hold on Windows only.
    r.gdiObjects = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    r.userObjects = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    r.threads = CountThreads();
    r.windows = CountThreadWindows();
    return r;
}

std::int64_t MemoryBytes(const ProcessResources& r) {
    if (r.privateBytes > 0) return r.privateBytes;
    if (r.pagefileBytes > 0) return r.pagefileBytes;
    return r.workingSet;
}

std::string Describe(const ProcessResources& r) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "private %.1f MB, page file %.1f MB, working set %.1f MB, handles %lld, gdi %lld, user %lld, "
                  "threads %lld, windows %lld",
                  static_cast<double>(r.privateBytes) / 1048576.0, static_cast<double>(r.pagefileBytes) / 1048576.0,
                  static_cast<double>(r.workingSet) / 1048576.0,
                  static_cast<long long>(r.handles), static_cast<long long>(r.gdiObjects),
                  static_cast<long long>(r.userObjects), static_cast<long long>(r.threads),
                  static_cast<long long>(r.windows));
    return text;
}

void PrintResources(const std::string& label, const ProcessResources& before, const ProcessResources& after) {
    std::printf("[resources] %s\n  before: %s\n  after:  %s\n", label.c_str(), Describe(before).c_str(),
                Describe(after).c_str());
    std::fflush(stdout);
}

} // namespace ondavix::reliability
