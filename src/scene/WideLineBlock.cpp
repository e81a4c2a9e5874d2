#include "scene/WideLineBlock.h"

#include "scene/FrequencyLineMesh.h"
#include "scene/WideLineKernels.h"

namespace ondavix {
namespace {

struct ProcessorSupport {
    bool avx2 = false;
    bool avx512 = false;
};

// libgcc's detection reports AVX2 and AVX-512F only where the operating system also saves their
// registers (OSXSAVE, then XCR0 read with XGETBV), so the answer covers both.
const ProcessorSupport& Support() {
    static const ProcessorSupport support = [] {
        ProcessorSupport s;
#if ONDAVIX_WIDE_BLOCKS
        __builtin_cpu_init();
        s.avx2 = __builtin_cpu_supports("avx2") != 0;
        s.avx512 = __builtin_cpu_supports("avx512f") != 0;
#endif
        return s;
    }();
    return support;
}

} // namespace

bool WideBlockRuns(WideBlockKind kind) {
    switch (kind) {
    case WideBlockKind::Avx2:
        return Support().avx2;
    case WideBlockKind::Avx512:
        return Support().avx512;
    case WideBlockKind::None:
        break;
    }
    return true;
}

WideBlockKind BestWideBlock() {
    return WideBlockRuns(WideBlockKind::Avx512) ? WideBlockKind::Avx512
           : WideBlockRuns(WideBlockKind::Avx2) ? WideBlockKind::Avx2
                                                : WideBlockKind::None;
}

std::size_t BuildWideSpectrumBlocks(WideBlockKind kind, const float* values, std::size_t blocks,
                                    std::uint32_t firstIndex, double amplitudeFactor, float xStep,
                                    std::uint8_t scheme, TColorVertex* out) {
    const bool yellowRed = scheme == kSpectrumYellowRed;
    switch (kind) {
    case WideBlockKind::Avx2:
        return BuildSpectrumBlocksAvx2(values, blocks, firstIndex, amplitudeFactor, xStep, yellowRed, out);
    case WideBlockKind::Avx512:
        return BuildSpectrumBlocksAvx512(values, blocks, firstIndex, amplitudeFactor, xStep, yellowRed, out);
    case WideBlockKind::None:
        break;
    }
    return 0;
}

} // namespace ondavix
