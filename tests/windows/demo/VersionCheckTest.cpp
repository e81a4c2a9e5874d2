// Quellmoor with a bass.dll of another version: it says so in an error box and ends without
// showing its window.
#include "MainForm.h"
#include "ProcessRunner.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

namespace quellmoor_tests {
namespace {

struct WindowsOfProcess {
    DWORD processId;
    HWND messageBox = nullptr;
    bool mainWindowVisible = false;
};

BOOL CALLBACK InspectWindow(HWND window, LPARAM context)
{
    auto* found = reinterpret_cast<WindowsOfProcess*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != found->processId)
        return TRUE;
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    if (std::wstring(className) == L"#32770" && IsWindowVisible(window))
        found->messageBox = window;
    if (std::wstring(className) == L"TForm1" && IsWindowVisible(window))
        found->mainWindowVisible = true;
    return TRUE;
}

// The text of a message box: the static control 0xFFFF on Windows; any static text otherwise.
std::wstring MessageBoxText(HWND box)
{
    wchar_t text[256] = {};
    if (GetDlgItemTextW(box, 0xFFFF, text, 256) > 0)
        return text;
    std::wstring found;
    EnumChildWindows(
        box,
        [](HWND child, LPARAM context) -> BOOL {
            wchar_t className[32] = {};
            wchar_t childText[256] = {};
            GetClassNameW(child, className, 32);
            if (_wcsicmp(className, L"Static") == 0 && GetWindowTextW(child, childText, 256) > 0)
                *reinterpret_cast<std::wstring*>(context) = childText;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

TEST(QuellmoorVersionCheck, AnotherBassVersionIsReportedAndTheProgramEnds)
{
    const std::filesystem::path dist = ProgramFolder();
    ScratchFolder folder(L"old-bass");
    std::filesystem::copy_file(dist / L"Quellmoor.exe", folder.Path() / L"Quellmoor.exe");
    std::filesystem::copy_file(dist / L"tests" / L"demo" / L"old-bass" / L"bass.dll",
                               folder.Path() / L"bass.dll");

    std::wstring boxText;
    bool mainWindowSeen = false;
    const RunResult result = RunProgram(
        folder.Path() / L"Quellmoor.exe", L"", folder.Path(), 60000, [&](DWORD processId) {
            WindowsOfProcess found{processId};
            EnumWindows(InspectWindow, reinterpret_cast<LPARAM>(&found));
            mainWindowSeen = mainWindowSeen || found.mainWindowVisible;
            if (found.messageBox == nullptr)
                return;
            boxText = MessageBoxText(found.messageBox);
            PostMessageW(found.messageBox, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(found.messageBox, IDOK)));
        });

    ASSERT_TRUE(result.finished) << "Quellmoor did not end after the version message";
    EXPECT_EQ(boxText, quellmoor::kBassVersionMessage);
    EXPECT_FALSE(mainWindowSeen);
    EXPECT_NE(result.exitCode, 0u);
}

} // namespace
} // namespace quellmoor_tests
