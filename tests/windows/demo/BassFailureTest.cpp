// Quellmoor as a program of its own beside a stand-in bass.dll that fails on purpose: the
// version check ends the program before its window shows; record devices that cannot be
// initialised or started are named in an error box with a single Cancel button.
#include "MainForm.h"
#include "ProcessRunner.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

namespace quellmoor_tests {
namespace {

struct WindowsOfProcess {
    DWORD processId;
    HWND errorBox = nullptr;
    HWND mainWindow = nullptr;
};

BOOL CALLBACK InspectWindow(HWND window, LPARAM context)
{
    auto* found = reinterpret_cast<WindowsOfProcess*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != found->processId || !IsWindowVisible(window))
        return TRUE;
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    if (std::wstring(className) == L"#32770")
        found->errorBox = window;
    if (std::wstring(className) == L"TForm1")
        found->mainWindow = window;
    return TRUE;
}

BOOL CALLBACK KeepLongestStaticText(HWND child, LPARAM context)
{
    wchar_t className[32] = {};
    wchar_t childText[512] = {};
    GetClassNameW(child, className, 32);
    auto* longest = reinterpret_cast<std::wstring*>(context);
    if (_wcsicmp(className, L"Static") == 0 &&
        GetWindowTextW(child, childText, 512) > static_cast<int>(longest->size()))
        *longest = childText;
    return TRUE;
}

// The text of an error box: the static control 0xFFFF of a message box on Windows; otherwise
// the static control with the longest text.
std::wstring BoxText(HWND box)
{
    wchar_t text[512] = {};
    if (GetDlgItemTextW(box, 0xFFFF, text, 512) > 0)
        return text;
    std::wstring found;
    EnumChildWindows(box, KeepLongestStaticText, reinterpret_cast<LPARAM>(&found));
    return found;
}

struct Seen {
    std::wstring boxText;
    bool hadOk = false;
    bool hadCancel = false;
    bool mainWindowShown = false;
};

// Runs Quellmoor beside the stand-in bass.dll (and the real Ondavix.dll), answers the first
// error box with its one button and then closes the main window.
RunResult RunWithFakeBass(const wchar_t* failure, const std::wstring& arguments, Seen& seen)
{
    const std::filesystem::path dist = ProgramFolder();
    ScratchFolder folder(std::wstring(L"fake-bass-") + failure);
    std::filesystem::copy_file(dist / L"Quellmoor.exe", folder.Path() / L"Quellmoor.exe");
    std::filesystem::copy_file(dist / L"Ondavix.dll", folder.Path() / L"Ondavix.dll");
    std::filesystem::copy_file(dist / L"tests" / L"demo" / L"fake-bass" / L"bass.dll",
                               folder.Path() / L"bass.dll");
    SetEnvironmentVariableW(L"QUELLMOOR_FAKE_BASS", failure);

    bool answered = false;
    const RunResult result = RunProgram(
        folder.Path() / L"Quellmoor.exe", arguments, folder.Path(), 90000, [&](DWORD processId) {
            WindowsOfProcess found{processId};
            EnumWindows(InspectWindow, reinterpret_cast<LPARAM>(&found));
            seen.mainWindowShown = seen.mainWindowShown || found.mainWindow != nullptr;
            if (found.errorBox != nullptr && !answered) {
                seen.boxText = BoxText(found.errorBox);
                const HWND ok = GetDlgItem(found.errorBox, IDOK);
                const HWND cancel = GetDlgItem(found.errorBox, IDCANCEL);
                seen.hadOk = ok != nullptr && IsWindowVisible(ok);
                seen.hadCancel = cancel != nullptr && IsWindowVisible(cancel);
                PostMessageW(found.errorBox, WM_COMMAND, MAKEWPARAM(seen.hadOk ? IDOK : IDCANCEL, BN_CLICKED),
                             reinterpret_cast<LPARAM>(seen.hadOk ? ok : cancel));
                answered = true;
            } else if (found.errorBox == nullptr && answered && found.mainWindow != nullptr) {
                PostMessageW(found.mainWindow, WM_CLOSE, 0, 0);
            }
        });
    SetEnvironmentVariableW(L"QUELLMOOR_FAKE_BASS", nullptr);
    return result;
}

TEST(QuellmoorBassFailures, AnotherBassVersionIsReportedAndTheProgramEndsUnshown)
{
    Seen seen;
    const RunResult result = RunWithFakeBass(L"old-version", L"", seen);
    ASSERT_TRUE(result.finished) << "Quellmoor did not end after the version message";
    EXPECT_EQ(seen.boxText, quellmoor::kBassVersionMessage);
    EXPECT_TRUE(seen.hadOk);
    EXPECT_FALSE(seen.hadCancel);
    EXPECT_FALSE(seen.mainWindowShown);
    EXPECT_NE(result.exitCode, 0u);
}

TEST(QuellmoorBassFailures, ADefaultDeviceThatCannotStartIsReportedAndTheWindowStillOpens)
{
    Seen seen;
    const RunResult result = RunWithFakeBass(L"default-device-fails", L"", seen);
    ASSERT_TRUE(result.finished) << "Quellmoor did not end when its window was closed";
    EXPECT_EQ(seen.boxText, quellmoor::kDefaultDeviceMessage);
    EXPECT_EQ(seen.boxText, L"Cannot start default audio device!");
    EXPECT_TRUE(seen.hadOk);
    EXPECT_FALSE(seen.hadCancel);
    EXPECT_TRUE(seen.mainWindowShown);
    EXPECT_EQ(result.exitCode, 0u);
}

struct DeviceFailureCase {
    const wchar_t* failure;
    std::wstring expectedText;
};

class QuellmoorDeviceFailure : public ::testing::TestWithParam<DeviceFailureCase> {};

TEST_P(QuellmoorDeviceFailure, NamesTheDeviceAndTheErrorCodeWithACancelButton)
{
    Seen seen;
    const RunResult result = RunWithFakeBass(GetParam().failure, L"--device 0", seen);
    ASSERT_TRUE(result.finished) << "Quellmoor did not end when its window was closed";
    EXPECT_TRUE(seen.mainWindowShown);
    EXPECT_EQ(seen.boxText, GetParam().expectedText);
    EXPECT_TRUE(seen.hadCancel);
    EXPECT_FALSE(seen.hadOk);
    EXPECT_EQ(result.exitCode, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, QuellmoorDeviceFailure,
    ::testing::Values(
        DeviceFailureCase{L"record-init-fails",
                          L"Error while initializing input device: Fake input\r\nBASS error code: 23"},
        DeviceFailureCase{L"record-start-fails",
                          L"Error while starting input device: Fake input\r\nBASS error code: 46"}),
    [](const ::testing::TestParamInfo<DeviceFailureCase>& info) {
        return std::wstring(info.param.failure) == L"record-init-fails" ? std::string("InitFails")
                                                                          : std::string("StartFails");
    });

} // namespace
} // namespace quellmoor_tests
