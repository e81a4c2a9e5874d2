// LoadOndavix and UnloadOndavix in a real process, beside a complete library, an incomplete
// one and none, and with a library only in the working folder.
#include "BindingProbeCodes.h"
#include "ProcessRunner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace quellmoor_tests {
namespace {

enum class LibraryBeside { Real, Incomplete, EightExports, None };

struct BindingCase {
    const char* name;
    LibraryBeside besideProgram;
    bool realLibraryInWorkingFolder;
    int expectedExitCode;
};

class BindingTest : public ::testing::TestWithParam<BindingCase> {};

TEST_P(BindingTest, BindsAllOrNothingFromTheProgramFolder)
{
    const BindingCase& testCase = GetParam();
    const std::filesystem::path dist = ProgramFolder();
    const std::filesystem::path helpers = dist / L"tests" / L"demo";
    ASSERT_TRUE(std::filesystem::exists(dist / L"Ondavix.dll"));
    ASSERT_TRUE(std::filesystem::exists(helpers / L"ondavix_binding_probe.exe"));

    ScratchFolder folder(std::wstring(L"binding-") +
                         std::wstring(testCase.name, testCase.name + strlen(testCase.name)));
    const std::filesystem::path programFolder = folder.Path() / L"program";
    const std::filesystem::path workingFolder = folder.Path() / L"work";
    std::filesystem::create_directories(programFolder);
    std::filesystem::create_directories(workingFolder);
    std::filesystem::copy_file(helpers / L"ondavix_binding_probe.exe",
                               programFolder / L"ondavix_binding_probe.exe");
    if (testCase.besideProgram == LibraryBeside::Real)
        std::filesystem::copy_file(dist / L"Ondavix.dll", programFolder / L"Ondavix.dll");
    if (testCase.besideProgram == LibraryBeside::Incomplete)
        std::filesystem::copy_file(helpers / L"ondavix_incomplete.dll", programFolder / L"Ondavix.dll");
    if (testCase.besideProgram == LibraryBeside::EightExports)
        std::filesystem::copy_file(helpers / L"ondavix_eight_exports.dll", programFolder / L"Ondavix.dll");
    if (testCase.realLibraryInWorkingFolder)
        std::filesystem::copy_file(dist / L"Ondavix.dll", workingFolder / L"Ondavix.dll");

    // A system error box would keep the probe waiting: the time limit turns that into a failure.
    const RunResult result =
        RunProgram(programFolder / L"ondavix_binding_probe.exe", L"", workingFolder, 60000);
    ASSERT_TRUE(result.finished) << "the probe did not end (a dialog?)";
    EXPECT_EQ(static_cast<int>(result.exitCode), testCase.expectedExitCode);
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, BindingTest,
    ::testing::Values(BindingCase{"Complete", LibraryBeside::Real, false, kProbeBound},
                      BindingCase{"Missing", LibraryBeside::None, false, kProbeNotBound},
                      BindingCase{"LacksOneExport", LibraryBeside::Incomplete, false, kProbeNotBound},
                      // A library from before the options: bound, the three later slots NULL.
                      BindingCase{"EightOldExports", LibraryBeside::EightExports, false, kProbeBoundWithoutOptions},
                      // A library planted in the working folder is not used.
                      BindingCase{"OnlyInWorkingFolder", LibraryBeside::None, true, kProbeNotBound}),
    [](const ::testing::TestParamInfo<BindingCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace quellmoor_tests
