#pragma once
// What a test reads of a view in its host's window, as a user or the host would see it.
#include <windows.h>

#include <string>
#include <vector>

#include "ondavix/OndavixDefs.h"

namespace ondavix::test {

// The frequency captions' texts, left to right: the labels on the lowest row of the view in host.
std::vector<std::string> FrequencyTexts(HWND host);

// The loudest level under any point of the host's client area, through getValueAt (the export, or
// the slot of a library loaded by path): -200 dB (silence) everywhere on a flat line, and below
// that (-1000) before the view has drawn a line.
double LoudestLevel(t_Tavorin_GetValueAt getValueAt, t_Tavorin_Display view, HWND host);

} // namespace ondavix::test
