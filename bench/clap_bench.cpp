// Lumivox.clap's process side by side with the VST effect's
// processReplacing, for the same chord (DUR12, harmonics 1 to 5 at 100 %,
// Peaking on) and block size (256): the CLAP module loaded and driven through
// our CLAP host as a host drives it, with an empty event list. First checks
// that both write the same samples, so the two rows measure the same work.
// Single-threaded.
//
//   clap_bench [Google Benchmark flags]
#include <benchmark/benchmark.h>

#include <array>
#include <bit>
#include <cstdio>
#include <memory>
#include <vector>

#include "clap_host.h"
#include "front_end_rows.h"
#include "param_ids.h"
#include "workloads.h"

namespace {

using front_end_rows::kRowBlock;
using front_end_rows::kRowSampleRate;

struct ClapRig {
    ClapRig() : module(LUMIVOX_CLAP_MODULE_PATH), instance(module) {
        ClapEventList settings;
        settings.paramValue(0, kParamChords, 4.0);  // DUR12
        for (int32_t h = kParamHarm1; h <= kParamHarm5; ++h) {
            settings.paramValue(0, static_cast<clap_id>(h), 1.0);
        }
        settings.paramValue(0, kParamPeaking, 1.0);
        settings.paramValue(0, kParamSmooth, 0.0);  // the steady path, as the VST module's row
        settings.paramValue(0, kParamHeadroom, 0.0);
        instance.flush(settings);
        ready = instance.activate(kRowSampleRate, kRowBlock);
        left.resize(kRowBlock);
        right.resize(kRowBlock);
    }
    void run() { instance.process(kRowBlock, noEvents, left, right); }
    [[nodiscard]] const float* channel(size_t c) const {
        return c == 0 ? left.data() : right.data();
    }

    ClapModule module;
    ClapInstance instance;
    ClapEventList noEvents;
    std::vector<float> left;
    std::vector<float> right;
    bool ready = false;
};

BENCHMARK(front_end_rows::measure<front_end_rows::VstRig>)
    ->Name("BM_vst_processReplacing/DUR12/256");
BENCHMARK(front_end_rows::measure<ClapRig>)->Name("BM_clap_process/DUR12/256");

}  // namespace

int main(int argc, char** argv) {
    ClapRig clap;
    if (!clap.ready) {
        std::fprintf(stderr, "clap_bench: %s\n", clap.instance.error().c_str());
        return 1;
    }
    return front_end_rows::runRows(argc, argv,
                                   front_end_rows::sameSamplesAsTheEffect(clap, "clap_bench"));
}
