#pragma once
// Levels in dB of the magnitudes a source delivers: 0 dB is a magnitude of 1.0 as the source gives
// it (the reference is the source's own scale, see the README), and where a level stands between
// the base line and the top of the grid when the view draws levels instead of magnitudes.
namespace ondavix {

// The level of silence and of anything too small to have one: every magnitude at or below
// kSilentMagnitude (and a negative or NaN one) reads this.
inline constexpr double kSilenceDb = -200.0;
inline constexpr double kSilentMagnitude = 1e-10;
// The loudest level read: an infinite magnitude reads this.
inline constexpr double kLoudestDb = 1000.0;

// 20 log10(magnitude), from kSilenceDb to kLoudestDb.
double MagnitudeLevelDb(double magnitude);

// The factor on a magnitude that shifts its level by db: 10^(db / 20).
double DbGain(double db);

// The height of a level on the grid: minDb on the base line (0), maxDb at the top (1), linear in dB
// between; lower levels lie on the base line, higher ones stand above the top in proportion.
// minDb < maxDb, both finite; a NaN level lies on the base line.
double LevelHeight(double levelDb, double minDb, double maxDb);

} // namespace ondavix
