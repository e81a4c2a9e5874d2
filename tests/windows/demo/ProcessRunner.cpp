#include "ProcessRunner.h"

#include <vector>

namespace quellmoor_tests {

std::filesystem::path ProgramFolder()
{
    std::vector<wchar_t> buffer(32768);
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    return std::filesystem::path(std::wstring(buffer.data(), length)).parent_path();
}

ScratchFolder::ScratchFolder(const std::wstring& name)
{
    path_ = std::filesystem::temp_directory_path() /
            (L"quellmoor-" + name + L"-" + std::to_wstring(GetCurrentProcessId()));
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

RunResult RunProgram(const std::filesystem::path& program, const std::wstring& arguments,
                     const std::filesystem::path& workingFolder, DWORD timeoutMs,
                     const std::function<void(DWORD processId)>& whileRunning)
{
    std::wstring commandLine = L"\"" + program.wstring() + L"\"";
    if (!arguments.empty())
        commandLine += L" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.wstring().c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, workingFolder.wstring().c_str(), &startup, &process))
        return {};
    CloseHandle(process.hThread);

    RunResult result;
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        const DWORD waited = WaitForSingleObject(process.hProcess, 50);
        if (waited == WAIT_OBJECT_0) {
            result.finished = true;
            GetExitCodeProcess(process.hProcess, &result.exitCode);
            break;
        }
        if (waited != WAIT_TIMEOUT || GetTickCount64() >= deadline) {
            TerminateProcess(process.hProcess, 99);
            WaitForSingleObject(process.hProcess, 5000);
            break;
        }
        if (whileRunning)
            whileRunning(process.dwProcessId);
    }
    CloseHandle(process.hProcess);
    return result;
}

} // namespace quellmoor_tests
