// Quellmoor's options for scripted runs, as a table: what each argument list gives.
#include "CommandLine.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

struct Case {
    std::vector<std::wstring> arguments;
    std::optional<int> device;
    std::optional<std::wstring> file;
    bool listDevices;
    bool error;
};

TEST(QuellmoorCommandLine, EachArgumentListGivesItsOptionsOrAnError)
{
    const std::vector<Case> cases = {
        {{}, std::nullopt, std::nullopt, false, false},
        {{L"--device", L"2"}, 2, std::nullopt, false, false},
        {{L"--device=0"}, 0, std::nullopt, false, false},
        {{L"--device", L"x"}, std::nullopt, std::nullopt, false, true},
        {{L"--device"}, std::nullopt, std::nullopt, false, true},
        {{L"--list-devices"}, std::nullopt, std::nullopt, true, false},
        {{L"--file", L"C:\\music\\tone.wav"}, std::nullopt, L"C:\\music\\tone.wav", false, false},
        {{L"--file=Z:\\tmp\\a b.wav"}, std::nullopt, L"Z:\\tmp\\a b.wav", false, false},
        {{L"--file"}, std::nullopt, std::nullopt, false, true},
        {{L"--file="}, std::nullopt, std::nullopt, false, true},
        {{L"--file", L"a.wav", L"--device", L"1"}, std::nullopt, std::nullopt, false, true},
        {{L"--loud"}, std::nullopt, std::nullopt, false, true},
    };
    for (const Case& c : cases) {
        std::wstring joined;
        for (const std::wstring& argument : c.arguments) joined += argument + L" ";
        SCOPED_TRACE(std::string(joined.begin(), joined.end()));
        const quellmoor::CommandLine line = quellmoor::ParseCommandLine(c.arguments);
        EXPECT_EQ(!line.error.empty(), c.error);
        if (c.error)
            continue;
        EXPECT_EQ(line.preselectedDevice, c.device);
        EXPECT_EQ(line.file, c.file);
        EXPECT_EQ(line.listDevices, c.listDevices);
    }
}

} // namespace
