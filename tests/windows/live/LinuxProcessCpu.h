#pragma once
// CPU time as Linux counts it, read under Wine through its Z: drive: the whole process's (Wine's
// threads and Mesa's own threads alike, which Windows' process times leave out) and each thread's,
// grouped by what the thread does, plus the X server's. Empty or negative where it cannot be read
// (on Windows, or where /proc is not reachable).
#include <map>
#include <string>

namespace ondavix::test {

// Reads a small Linux file through Wine's Z: drive (its first kilobyte).
std::string ReadLinuxFile(const std::wstring& path);

// CPU seconds of this whole process; negative when it cannot be read.
double LinuxProcessCpuSeconds();

// The process's resident anonymous memory (RssAnon), MB: its private memory as Linux counts it,
// Wine's heaps and the software rasteriser's device memory included; negative when unreadable.
double LinuxProcessAnonymousMegabytes();

// Nanoseconds of CPU by thread group since the process started: "render" (threads named "Ondavix
// render" or "bare render"), "host" (the process's first thread, which runs main), "wined3d" (Wine's Direct3D
// command thread), "rasteriser" (llvmpipe's threads), "wsi" (Mesa's presentation threads), "other"
// (every other thread of the process), and "xserver" (the X server of DISPLAY, when one process can
// be told to be it). Threads that have ended are no longer counted.
std::map<std::string, double> ThreadGroupCpuNs();

} // namespace ondavix::test
