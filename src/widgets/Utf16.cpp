#include "widgets/Utf16.h"

#include <climits>
#include <windows.h>

#include "base/OndavixError.h"

namespace ondavix {

std::wstring WidenUtf8(const std::string& text)
{
    if (text.empty())
        return {};
    if (text.size() > static_cast<std::size_t>(INT_MAX))
        throw OndavixError("Error: Text too long.");
    const int length = static_cast<int>(text.size());
    const int needed = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    if (needed <= 0)
        throw OndavixError("Error: Text conversion failed.");
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    if (MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), needed) != needed)
        throw OndavixError("Error: Text conversion failed.");
    return wide;
}

std::string NarrowToUtf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    if (text.size() > static_cast<std::size_t>(INT_MAX))
        throw OndavixError("Error: Text too long.");
    const int length = static_cast<int>(text.size());
    const int needed = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0)
        throw OndavixError("Error: Text conversion failed.");
    std::string narrow(static_cast<std::size_t>(needed), '\0');
    if (WideCharToMultiByte(CP_UTF8, 0, text.data(), length, narrow.data(), needed, nullptr, nullptr) != needed)
        throw OndavixError("Error: Text conversion failed.");
    return narrow;
}

} // namespace ondavix
