#pragma once
// Test helpers that run a program of this build in a folder of its own.
#include <windows.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace quellmoor_tests {

// The folder of the running test program (dist/<width>).
std::filesystem::path ProgramFolder();

// A fresh folder under the temporary folder, removed with everything in it at the end.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::wstring& name);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct RunResult {
    bool finished = false; // false: still running after the time limit, then ended
    DWORD exitCode = 0;
};

// Runs `program` with `arguments` in `workingFolder`. While it runs, `whileRunning` is called
// about every 50 ms with the process id (it may answer the program's windows); the program
// is ended when `timeoutMs` has passed.
RunResult RunProgram(const std::filesystem::path& program, const std::wstring& arguments,
                     const std::filesystem::path& workingFolder, DWORD timeoutMs,
                     const std::function<void(DWORD processId)>& whileRunning = {});

} // namespace quellmoor_tests
