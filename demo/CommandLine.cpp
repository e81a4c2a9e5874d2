#include "CommandLine.h"

#include <cwchar>

namespace quellmoor {

namespace {

std::optional<int> ParseDeviceNumber(const std::wstring& text)
{
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    int value = 0;
    for (wchar_t digit : text) {
        if (digit < L'0' || digit > L'9')
            return std::nullopt;
        value = value * 10 + (digit - L'0');
    }
    return value;
}

} // namespace

CommandLine ParseCommandLine(const std::vector<std::wstring>& arguments)
{
    CommandLine result;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::wstring& argument = arguments[i];
        if (argument == L"--list-devices") {
            result.listDevices = true;
        } else if (argument == L"--device" || argument.rfind(L"--device=", 0) == 0) {
            std::wstring value;
            if (argument == L"--device") {
                if (i + 1 >= arguments.size()) {
                    result.error = L"--device needs a record device number.";
                    return result;
                }
                value = arguments[++i];
            } else {
                value = argument.substr(std::wcslen(L"--device="));
            }
            result.preselectedDevice = ParseDeviceNumber(value);
            if (!result.preselectedDevice) {
                result.error = L"--device needs a record device number (0, 1, 2 ...), not \"" +
                               value + L"\".";
                return result;
            }
        } else if (argument == L"--file" || argument.rfind(L"--file=", 0) == 0) {
            if (argument == L"--file") {
                if (i + 1 >= arguments.size()) {
                    result.error = L"--file needs the path of a sound file.";
                    return result;
                }
                result.file = arguments[++i];
            } else {
                result.file = argument.substr(std::wcslen(L"--file="));
            }
            if (result.file->empty()) {
                result.error = L"--file needs the path of a sound file.";
                return result;
            }
        } else {
            result.error = L"Unknown option \"" + argument +
                           L"\". Options: --device N, --file PATH, --list-devices.";
            return result;
        }
    }
    if (result.preselectedDevice && result.file)
        result.error = L"--device and --file cannot be used together: the view shows one source.";
    return result;
}

} // namespace quellmoor
