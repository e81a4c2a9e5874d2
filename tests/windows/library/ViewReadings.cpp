#include "ViewReadings.h"

#include <algorithm>
#include <utility>

namespace ondavix::test {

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

double LoudestLevel(t_Tavorin_GetValueAt getValueAt, t_Tavorin_Display view, HWND host) {
    RECT client{};
    GetClientRect(host, &client);
    double loudest = -1000.0;
    for (int y = 0; y < client.bottom; y += 2) {
        for (int x = 0; x < client.right; x += 2) {
            double hertz = 0.0, level = 0.0;
            if (getValueAt(view, x, y, &hertz, &level) && level > loudest) loudest = level;
        }
    }
    return loudest;
}

} // namespace ondavix::test
