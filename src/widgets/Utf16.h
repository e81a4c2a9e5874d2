#pragma once
// Texts cross the view's seam as UTF-8; Windows wants UTF-16. Invalid UTF-8 becomes U+FFFD
// instead of failing, so a bad caption can never take a window down.
#include <string>

namespace ondavix {

std::wstring WidenUtf8(const std::string& text);
std::string NarrowToUtf8(const std::wstring& text);

} // namespace ondavix
