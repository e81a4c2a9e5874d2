#include "PointsCsv.h"

#include <commdlg.h>

#include <array>
#include <charconv>
#include <vector>

namespace quellmoor {

namespace {

void AppendNumber(std::string& out, double value, int decimals)
{
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, decimals);
    if (result.ec == std::errc())
        out.append(buffer.data(), result.ptr);
    else
        out += "nan";
}

} // namespace

std::string SpectrumCsvText(std::span<const t_Tavorin_SpectrumPoint> points)
{
    std::string text = kSpectrumCsvHeader;
    text += "\r\n";
    for (const t_Tavorin_SpectrumPoint& point : points) {
        AppendNumber(text, point.FrequencyHz, 3);
        text += ',';
        AppendNumber(text, point.LowHz, 3);
        text += ',';
        AppendNumber(text, point.HighHz, 3);
        text += ',';
        AppendNumber(text, point.LevelDb, 2);
        text += ',';
        AppendNumber(text, point.PeakDb, 2);
        text += "\r\n";
    }
    return text;
}

std::optional<std::string> ViewSpectrumCsv(t_Tavorin_Display view)
{
    if (view == nullptr || !OndavixLoaded || OndavixGetSpectrum == nullptr)
        return std::nullopt;
    // The count may grow between the two calls (a larger FFT size): the second call writes at
    // most what there is room for.
    const int32_t available = OndavixGetSpectrum(view, nullptr, 0);
    if (available <= 0)
        return std::nullopt;
    std::vector<t_Tavorin_SpectrumPoint> points(static_cast<std::size_t>(available));
    const int32_t written = OndavixGetSpectrum(view, points.data(), available);
    if (written <= 0)
        return std::nullopt;
    points.resize(static_cast<std::size_t>(written));
    return SpectrumCsvText(points);
}

bool WriteTextFile(const std::wstring& path, const std::string& text)
{
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                    written == text.size();
    return CloseHandle(file) && ok;
}

std::optional<std::wstring> AskSpectrumCsvPath(HWND owner)
{
    std::array<wchar_t, MAX_PATH> path{};
    const std::wstring initial = L"spectrum.csv";
    initial.copy(path.data(), path.size() - 1);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = L"CSV files (*.csv)\0*.csv\0All files\0*.*\0";
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = static_cast<DWORD>(path.size());
    dialog.lpstrDefExt = L"csv";
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    if (!GetSaveFileNameW(&dialog))
        return std::nullopt;
    return std::wstring(path.data());
}

} // namespace quellmoor
