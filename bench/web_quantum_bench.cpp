// The browser build's workload natively, for docs/performance.md's side by
// side with Chromium's worklet: DUR12 with every partial at 100 % (Peaking
// on, as render_bench's DUR12), 44.1 kHz, rendered in quanta of 128 frames
// through the same C interface the worklet calls, with the scalar kernel
// that the WebAssembly build has and with the kernel this processor picks.
// Prints ns per stereo frame, the fastest of several runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "kernel/kernel_select.h"
#include "lumivox_web.h"
#include "param_ids.h"

namespace {

constexpr double kRate = 44100.0;
constexpr int32_t kQuantum = 128;

double nsPerFrame(int32_t quanta) {
    LumivoxWeb* web = lumivox_create(kRate);
    lumivox_set_param(web, kParamChords, 4.0F);  // DUR12
    for (int32_t index = kParamHarm1; index <= kParamHarm5; ++index) {
        lumivox_set_param(web, index, 100.0F);
    }
    lumivox_set_param(web, kParamPeaking, 1.0F);
    lumivox_render(web, kQuantum);  // the layout is built outside the timing
    const auto start = std::chrono::steady_clock::now();
    for (int32_t q = 0; q < quanta; ++q) {
        lumivox_render(web, kQuantum);
    }
    const std::chrono::duration<double, std::nano> elapsed =
        std::chrono::steady_clock::now() - start;
    lumivox_destroy(web);
    return elapsed.count() / (static_cast<double>(quanta) * kQuantum);
}

double fastestOf(int32_t runs, int32_t quanta) {
    double best = 1e30;
    for (int32_t r = 0; r < runs; ++r) {
        best = std::min(best, nsPerFrame(quanta));
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    const auto quanta = static_cast<int32_t>(seconds * kRate / kQuantum);
    namespace kernel = lumivox::kernel;
    kernel::forcePath(kernel::KernelPath::kScalar);
    kernel::allowChannelReuse(false);
    std::printf("scalar kernel, no channel reuse: %.1f ns per frame\n", fastestOf(5, quanta));
    kernel::allowChannelReuse(true);
    std::printf("scalar kernel, channel reuse:    %.1f ns per frame\n", fastestOf(5, quanta));
    kernel::forcePath(kernel::bestPath());
    std::printf("%s kernel, channel reuse:      %.1f ns per frame\n",
                kernel::pathName(kernel::bestPath()), fastestOf(5, quanta));
    return 0;
}
