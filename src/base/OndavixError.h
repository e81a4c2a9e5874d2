#pragma once
// The library's own error: its message starts "Error: " (or is one of the Direct3D layer's fixed
// texts). Each level that catches one raises its own message in its place; the exports turn any
// error into their failure value.
#include <stdexcept>
#include <string>

namespace ondavix {

class OndavixError : public std::runtime_error {
public:
    explicit OndavixError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace ondavix
