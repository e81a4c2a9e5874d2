#pragma once
// The library's own error: its message starts "Error: " (or is one of the Direct3D layer's fixed
// texts). Each level that catches one raises its own message in its place; the exports turn any
// error into their failure value.
//
// An error that comes from a failed platform call also carries that call's result code (an
// HRESULT, or a Win32 error as HRESULT_FROM_WIN32), so that the cause survives the fixed
// messages: a level that raises its own message in place of a caught one passes the code on.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace ondavix {

class OndavixError : public std::runtime_error {
public:
    explicit OndavixError(const std::string& message) : std::runtime_error(message) {}
    // `resultCode` may be empty: passing on a caught error's ResultCode() keeps what it had.
    OndavixError(const std::string& message, std::optional<std::int32_t> resultCode)
        : std::runtime_error(message), resultCode_(resultCode)
    {
    }

    // The result code of the platform call that failed, when the error came from one.
    std::optional<std::int32_t> ResultCode() const noexcept { return resultCode_; }

private:
    std::optional<std::int32_t> resultCode_;
};

} // namespace ondavix
