#pragma once
// Options of Quellmoor.exe for scripted runs. Without options the program behaves as an
// interactive user expects: nothing is selected until the user picks a device.
//
//   --device N       record from BASS record device N as if the user had picked it
//   --file PATH      play a sound file (WAV) through the engine and show its spectrum
//   --list-devices   write "N<TAB>name" for each record device to standard output and end
#include <optional>
#include <string>
#include <vector>

namespace quellmoor {

struct CommandLine {
    std::optional<int> preselectedDevice;
    std::optional<std::wstring> file;
    bool listDevices = false;
    std::wstring error; // not empty: the arguments could not be understood
};

// Arguments without the program name.
CommandLine ParseCommandLine(const std::vector<std::wstring>& arguments);

} // namespace quellmoor
