#pragma once
// Texts of the eleven axis captions: six frequency captions along the bottom (index 0 is the
// right end of the visible band, then 3/4, 1/2, 1/4, 1/8 and 1/24 of it) and five level captions
// down the left side (0, -20, -40, -60 and -75 dB at amplitude 1).
//
// Failures (a zoom of 0, a negative or non-finite amplitude, any non-finite frequency or level,
// an index out of range) throw OndavixError "Error: Exception: Rendering text.". The per-label
// functions let a caller update label by label, so that the labels before a failing one keep their
// new texts.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace ondavix {

constexpr std::size_t kFrequencyCaptionCount = 6;
constexpr std::size_t kLevelCaptionCount = 5;

// The sample rate the captions use: a rate below 1 (none known) counts as 48000.
int ResolveCaptionRate(int rate);

// Zoom exactly 1 and scroll exactly 0 show the whole band: fixed texts for 44100, 48000, 96000
// and 192000 Hz, whole kilohertz (" KHz") for other rates. Otherwise each label shows its
// frequency within the visible band: below 1000 Hz as whole " Hz", whole kilohertz without
// decimals, else kilohertz with one decimal behind decimalSeparator, its whole part grouped by
// thousands with thousandSeparator (UTF-8, empty for none). Halves round away from zero.
std::string FrequencyCaptionText(std::size_t label, int rate, double zoom, double scroll, char decimalSeparator,
                                 std::string_view thousandSeparator);
std::array<std::string, kFrequencyCaptionCount> FrequencyCaptionTexts(int rate, double zoom, double scroll,
                                                                      char decimalSeparator,
                                                                      std::string_view thousandSeparator);

// One frequency in the zoomed captions' style (below 1000 Hz whole " Hz", else kilohertz as above).
std::string FrequencyText(double hertz, char decimalSeparator, std::string_view thousandSeparator);

// Amplitude exactly 1 gives the fixed texts ("  0 dB" ... "-75 dB"). Otherwise label k shows
// -20 * log10(10^e_k * amplitude) dB (e = 0, 1, 2, 3, 3.75) in general notation with at most three
// significant digits; "-inf dB" for amplitude 0 and "0 dB" for exactly 0 dB.
std::string LevelCaptionText(std::size_t label, double amplitude, char decimalSeparator = '.');
std::array<std::string, kLevelCaptionCount> LevelCaptionTexts(double amplitude, char decimalSeparator = '.');

// A band's nominal centre as a caption: below 1000 Hz in Hz, from 1000 Hz in kilohertz, with at
// most three significant digits ("31.5 Hz", "125 Hz", "1 KHz", "12.5 KHz").
std::string BandCentreText(double hertz, char decimalSeparator = '.');

// On the decibel scale (minDb on the base line, maxDb at the top of the grid) label k names the
// level of its grid line: the top, then 5/9, 19/59, 9/49 and 21/221 of the height, that is
// minDb + height * (maxDb - minDb), with at most three significant digits ("0 dB" for 0).
std::string DecibelLevelCaptionText(std::size_t label, double minDb, double maxDb, char decimalSeparator = '.');

} // namespace ondavix
