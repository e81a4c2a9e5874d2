// Build tool: checks compiled shader containers the way the Windows runtime does before it makes a
// shader (see DxbcContainer.h), so that a blob Windows would refuse stops the build instead of
// failing on a user's machine.
//
//   dxbc-check FILE.dxbc...
//
// Exit code 0 when every file passes; otherwise one line per failing file on stderr, naming it and
// what is wrong, and exit code 1.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "d3d/dxbc-check/DxbcContainer.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: dxbc-check FILE.dxbc...\n");
        return 2;
    }
    int failures = 0;
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        std::vector<std::uint8_t> bytes;
        if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!in || in.bad()) {
            std::fprintf(stderr, "dxbc-check: %s: cannot read the file\n", argv[i]);
            ++failures;
            continue;
        }
        const ondavix::DxbcVerdict verdict = ondavix::CheckShaderContainer(bytes);
        if (!verdict.Accepted()) {
            std::fprintf(stderr, "dxbc-check: %s: Windows would refuse this shader container: %s\n", argv[i],
                         verdict.detail.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
