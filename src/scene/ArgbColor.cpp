#include "scene/ArgbColor.h"

namespace ondavix {
namespace {

// A byte and 255 are exact floats, so one float division is the correctly rounded quotient.
float ChannelToFloat(std::uint32_t argb, unsigned shift) {
    return static_cast<float>((argb >> shift) & 0xFFu) / 255.0f;
}

} // namespace

TFourSingleArray ArgbToFloats(std::uint32_t argb) {
    return TFourSingleArray{ChannelToFloat(argb, 16), ChannelToFloat(argb, 8), ChannelToFloat(argb, 0),
                            ChannelToFloat(argb, 24)};
}

} // namespace ondavix
