// Quellmoor: binds Ondavix.dll, shows the main window and runs the message loop until the
// window is gone; then releases the library.
#include "CommandLine.h"
#include "ErrorReporter.h"
#include "MainForm.h"

#include "bassengine/bass.h"
#include "ondavix/OndavixBinding.h"

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace {

std::vector<std::wstring> ProgramArguments()
{
    std::vector<std::wstring> arguments;
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (words == nullptr)
        return arguments;
    for (int i = 1; i < count; ++i)
        arguments.emplace_back(words[i]);
    LocalFree(words);
    return arguments;
}

// Writes the record devices for scripts: one "number<TAB>name" line each, names in the
// system's 8-bit code page as BASS gives them.
int ListRecordDevices()
{
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == nullptr || output == INVALID_HANDLE_VALUE)
        return 1;
    for (DWORD n = 0; n < 256; ++n) {
        BASS_DEVICEINFO info{};
        if (!BASS_RecordGetDeviceInfo(n, &info))
            break;
        const std::string line = std::to_string(n) + "\t" + (info.name != nullptr ? info.name : "") + "\n";
        DWORD written = 0;
        if (!WriteFile(output, line.data(), static_cast<DWORD>(line.size()), &written, nullptr))
            return 1;
    }
    return 0;
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand)
{
    quellmoor::MessageBoxErrorReporter errors;
    const quellmoor::CommandLine commandLine = quellmoor::ParseCommandLine(ProgramArguments());
    if (!commandLine.error.empty()) {
        errors.ShowError(nullptr, commandLine.error, quellmoor::ErrorButton::Ok);
        return 2;
    }
    if (commandLine.listDevices)
        return ListRecordDevices();

    // Whether the library is there is told when the user picks a device.
    LoadOndavix();

    INITCOMMONCONTROLSEX commonControls{sizeof(commonControls), ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&commonControls);

    int exitCode = 0;
    {
        quellmoor::FormOptions options;
        options.preselectedDevice = commandLine.preselectedDevice;
        options.file = commandLine.file;
        quellmoor::TForm1 form(instance, errors, options);
        if (!quellmoor::TForm1::RegisterClasses(instance) || !form.Create()) {
            exitCode = 1;
        } else {
            form.Show(showCommand);
            MSG message{};
            BOOL got = 0;
            while ((got = GetMessageW(&message, nullptr, 0, 0)) != 0) {
                if (got == -1) {
                    exitCode = 1;
                    break;
                }
                if (!IsDialogMessageW(form.Handle(), &message)) {
                    TranslateMessage(&message);
                    DispatchMessageW(&message);
                }
            }
            if (got == 0)
                exitCode = static_cast<int>(message.wParam);
        }
    }
    UnloadOndavix();
    return exitCode;
}
