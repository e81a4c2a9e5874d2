#include "LinuxProcessCpu.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace ondavix::test {
namespace {

// The whole file, NULs included (a process's command line separates its arguments with them).
std::string ReadLinuxBytes(const std::wstring& path)
{
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string bytes;
    char chunk[1024];
    DWORD read = 0;
    while (ReadFile(file, chunk, sizeof chunk, &read, nullptr) && read > 0) bytes.append(chunk, read);
    CloseHandle(file);
    return bytes;
}

std::string Trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\0')) text.pop_back();
    return text;
}

// The numbered entries of a /proc folder.
std::vector<std::wstring> NumberedEntries(const std::wstring& folder)
{
    std::vector<std::wstring> entries;
    WIN32_FIND_DATAW entry{};
    const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return entries;
    do {
        if (entry.cFileName[0] >= L'0' && entry.cFileName[0] <= L'9') entries.emplace_back(entry.cFileName);
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return entries;
}

std::string ProcessName(const std::wstring& pid) { return Trimmed(ReadLinuxFile(L"Z:\\proc\\" + pid + L"\\comm")); }

// The Linux process that runs this program: the one /proc entry named after it (the kernel keeps
// 15 characters of the name). ("Z:\\proc\\self" would name the wineserver: Wine resolves that link
// there.) Empty when there is not exactly one.
std::wstring FindOwnLinuxPid()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring base = path;
    base = base.substr(base.find_last_of(L"\\/") + 1);
    std::string name(base.begin(), base.end());
    name = name.substr(0, 15);
    std::wstring found;
    int matches = 0;
    for (const std::wstring& pid : NumberedEntries(L"Z:\\proc")) {
        if (ProcessName(pid) == name) {
            found = pid;
            ++matches;
        }
    }
    return matches == 1 ? found : std::wstring{};
}

// The X server serving DISPLAY: the one Xvfb or Xorg process with that display among its arguments.
std::wstring FindXServerPid()
{
    char display[64] = {};
    if (GetEnvironmentVariableA("DISPLAY", display, sizeof display) == 0) return {};
    std::wstring found;
    int matches = 0;
    for (const std::wstring& pid : NumberedEntries(L"Z:\\proc")) {
        const std::string name = ProcessName(pid);
        if (name != "Xvfb" && name != "Xorg") continue;
        const std::string arguments = ReadLinuxBytes(L"Z:\\proc\\" + pid + L"\\cmdline");
        for (std::size_t at = 0; at < arguments.size(); at += std::strlen(arguments.c_str() + at) + 1) {
            if (arguments.c_str() + at == std::string(display)) {
                found = pid;
                ++matches;
                break;
            }
        }
    }
    return matches == 1 ? found : std::wstring{};
}

// Clock ticks of a process (all its threads) or of one thread, from its stat line, in nanoseconds.
double StatCpuNs(const std::wstring& folder)
{
    const std::string stat = ReadLinuxFile(folder + L"\\stat");
    // Fields 14 and 15 (utime, stime) come after the command name in parentheses.
    const std::size_t close = stat.rfind(')');
    unsigned long long utime = 0, stime = 0;
    if (close == std::string::npos ||
        std::sscanf(stat.c_str() + close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2) {
        return -1.0;
    }
    return static_cast<double>(utime + stime) * 1e7; // USER_HZ is 100 on Linux
}

// Nanoseconds one thread has run: its schedstat to the nanosecond where the kernel keeps one.
double ThreadCpuNs(const std::wstring& folder)
{
    const std::string schedstat = ReadLinuxFile(folder + L"\\schedstat");
    unsigned long long ns = 0;
    if (std::sscanf(schedstat.c_str(), "%llu", &ns) == 1) return static_cast<double>(ns);
    return std::max(0.0, StatCpuNs(folder));
}

std::string GroupOf(const std::string& thread, bool mainThread)
{
    if (thread == "Ondavix render" || thread == "bare render") return "render";
    if (mainThread) return "host";
    if (thread == "wined3d_cs") return "wined3d";
    if (thread.rfind("llvmpipe", 0) == 0) return "rasteriser";
    if (thread.rfind("WSI", 0) == 0) return "wsi";
    return "other";
}

} // namespace

std::string ReadLinuxFile(const std::wstring& path)
{
    std::string bytes = ReadLinuxBytes(path);
    if (bytes.size() > 1023) bytes.resize(1023);
    return bytes.substr(0, bytes.find('\0'));
}

double LinuxProcessCpuSeconds()
{
    static const std::wstring pid = FindOwnLinuxPid();
    if (pid.empty()) return -1.0;
    const double ns = StatCpuNs(L"Z:\\proc\\" + pid);
    return ns >= 0 ? ns / 1e9 : -1.0;
}

double LinuxProcessAnonymousMegabytes()
{
    static const std::wstring pid = FindOwnLinuxPid();
    if (pid.empty()) return -1.0;
    const std::string status = ReadLinuxBytes(L"Z:\\proc\\" + pid + L"\\status");
    const std::size_t at = status.find("RssAnon:");
    unsigned long long kilobytes = 0;
    if (at == std::string::npos || std::sscanf(status.c_str() + at + 8, "%llu", &kilobytes) != 1) return -1.0;
    return static_cast<double>(kilobytes) / 1024.0;
}

std::map<std::string, double> ThreadGroupCpuNs()
{
    static const std::wstring pid = FindOwnLinuxPid();
    static const std::wstring xServer = FindXServerPid();
    std::map<std::string, double> groups;
    if (pid.empty()) return groups;
    for (const char* group : {"render", "host", "wined3d", "rasteriser", "wsi", "other"}) groups[group] = 0.0;
    const std::wstring tasks = L"Z:\\proc\\" + pid + L"\\task";
    for (const std::wstring& tid : NumberedEntries(tasks)) {
        const std::wstring folder = tasks + L"\\" + tid;
        groups[GroupOf(Trimmed(ReadLinuxFile(folder + L"\\comm")), tid == pid)] += ThreadCpuNs(folder);
    }
    if (!xServer.empty()) groups["xserver"] = std::max(0.0, StatCpuNs(L"Z:\\proc\\" + xServer));
    return groups;
}

} // namespace ondavix::test
