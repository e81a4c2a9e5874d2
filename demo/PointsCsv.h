#pragma once
// "Save spectrum as CSV...": the points of the frame a view drew (Tavorin_GetSpectrum) as comma
// separated text, a header line and one line per point, lowest frequency first:
//   frequency_hz,low_hz,high_hz,level_db,peak_db
//   2153.320,2147.937,2158.704,-6.02,-6.02
// Numbers with a full stop whatever the user's locale, so that any program reads them.
#include "ondavix/OndavixBinding.h"

#include <optional>
#include <span>
#include <string>

namespace quellmoor {

inline constexpr char kSpectrumCsvHeader[] = "frequency_hz,low_hz,high_hz,level_db,peak_db";

std::string SpectrumCsvText(std::span<const t_Tavorin_SpectrumPoint> points);

// The view's newest points through the bound library; nothing when it has none or cannot give them.
std::optional<std::string> ViewSpectrumCsv(t_Tavorin_Display view);

// Writes text to a file at path (replacing it); false when the file cannot be written.
bool WriteTextFile(const std::wstring& path, const std::string& text);

// Asks the user where to save with the system's save dialog; nothing when cancelled.
std::optional<std::wstring> AskSpectrumCsvPath(HWND owner);

} // namespace quellmoor
