// The library's error keeps the text it was given exactly (hosts and tests compare the fixed
// messages) and, when it came from a failed platform call, that call's result code, also through
// a throw and through a level that raises its own message in its place.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "base/OndavixError.h"

namespace ondavix {
namespace {

struct ErrorCase {
    const char* name;
    std::string message;
    std::optional<std::int32_t> code; // empty: made from the message alone
};

class OndavixErrorCode : public ::testing::TestWithParam<ErrorCase> {
protected:
    static OndavixError Make(const ErrorCase& c)
    {
        return c.code ? OndavixError(c.message, *c.code) : OndavixError(c.message);
    }
};

TEST_P(OndavixErrorCode, KeepsTheMessageAndTheCodeGivenThroughAThrow)
{
    const ErrorCase& c = GetParam();
    try {
        throw Make(c);
    } catch (const std::runtime_error& thrown) {
        EXPECT_EQ(std::string(thrown.what()), c.message);
        const auto* error = dynamic_cast<const OndavixError*>(&thrown);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->ResultCode(), c.code);
    }
}

// The view catches the Direct3D layer's error and raises its own fixed message: the code goes
// with it, and an error that had none gains none.
TEST_P(OndavixErrorCode, ALevelRaisingItsOwnMessagePassesTheCodeOn)
{
    const ErrorCase& c = GetParam();
    const std::string outerMessage = "Error: Creating D3D Device!\r\rTTavorin.InitD3D()";
    try {
        try {
            throw Make(c);
        } catch (const OndavixError& inner) {
            throw OndavixError(outerMessage, inner.ResultCode());
        }
    } catch (const OndavixError& outer) {
        EXPECT_EQ(std::string(outer.what()), outerMessage);
        EXPECT_EQ(outer.ResultCode(), c.code);
    }
}

// HRESULTs with the high bit set are negative as 32-bit codes; zero is a code like any other, not
// "no code".
INSTANTIATE_TEST_SUITE_P(
    Cases, OndavixErrorCode,
    ::testing::Values(ErrorCase{"MessageAlone", "Error: options out of range.", std::nullopt},
                      ErrorCase{"InvalidArgument", "Failed to initialize Direct3D 11!",
                                static_cast<std::int32_t>(0x80070057u)},
                      ErrorCase{"DeviceRemoved", "Failed to initialize shader(s).",
                                static_cast<std::int32_t>(0x887A0005u)},
                      ErrorCase{"ZeroCode", "Failed to initialize Direct3D 11!", 0},
                      ErrorCase{"EmptyMessage", "", static_cast<std::int32_t>(0x80004005u)},
                      ErrorCase{"LineBreaksKept", "Error: Creating D3D Device!\r\rTTavorin.InitD3D()",
                                static_cast<std::int32_t>(0x8007007Eu)}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace ondavix
