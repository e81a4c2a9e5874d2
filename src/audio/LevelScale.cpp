#include "audio/LevelScale.h"

#include <algorithm>
#include <cmath>

namespace ondavix {

double MagnitudeLevelDb(double magnitude) {
    if (!(magnitude > kSilentMagnitude)) return kSilenceDb;
    return std::min(20.0 * std::log10(magnitude), kLoudestDb);
}

double DbGain(double db) {
    return std::pow(10.0, db / 20.0);
}

double LevelHeight(double levelDb, double minDb, double maxDb) {
    const double height = (levelDb - minDb) / (maxDb - minDb);
    return height > 0.0 ? height : 0.0; // NaN compares false: the base line
}

} // namespace ondavix
