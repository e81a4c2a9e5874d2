#include "HostsOwnBass.h"

#include <algorithm>
#include <utility>

namespace ondavix::test {
namespace {

template <typename Slot>
void Bind(HMODULE module, const char* name, Slot& slot) {
    slot = reinterpret_cast<Slot>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

} // namespace

HostsOwnBass::HostsOwnBass(const std::wstring& path) : module(LoadLibraryW(path.c_str())) {
    if (!module) return;
    Bind(module, "BASS_Init", Init);
    Bind(module, "BASS_Free", Free);
    Bind(module, "BASS_StreamCreate", StreamCreate);
    Bind(module, "BASS_StreamFree", StreamFree);
    Bind(module, "BASS_ChannelPlay", ChannelPlay);
}

HostsOwnBass::~HostsOwnBass() {
    if (module) FreeLibrary(module);
}

std::wstring ProgramDirectory() {
    wchar_t path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring full(path, n);
    return full.substr(0, full.find_last_of(L"\\/") + 1);
}

std::vector<std::string> FrequencyTexts(HWND host) {
    const HWND view = FindWindowExW(host, nullptr, L"TTavorin", nullptr);
    std::vector<std::pair<RECT, std::string>> labels;
    int bottom = -1;
    for (HWND label = FindWindowExW(view, nullptr, L"TLabel", nullptr); label;
         label = FindWindowExW(view, label, L"TLabel", nullptr)) {
        RECT r{};
        GetWindowRect(label, &r);
        MapWindowPoints(HWND_DESKTOP, view, reinterpret_cast<POINT*>(&r), 2);
        bottom = std::max<int>(bottom, r.top);
        char text[64] = {};
        GetWindowTextA(label, text, sizeof text);
        labels.emplace_back(r, text);
    }
    std::vector<std::pair<int, std::string>> row;
    for (auto& [r, text] : labels) {
        if (r.top == bottom) row.emplace_back(r.left, text);
    }
    std::sort(row.begin(), row.end());
    std::vector<std::string> texts;
    for (auto& [left, text] : row) texts.push_back(text);
    return texts;
}

} // namespace ondavix::test
