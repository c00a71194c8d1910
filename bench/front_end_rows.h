// What the benchmarks that set a front end beside the VST 2.4 effect share:
// the effect's rig over the DUR12 workload, one measured row per rig, the
// check made before anything is timed that both rigs write the same samples
// block after block (so that the rows measure the same work), and main.
// A rig has run(), which renders one block of kRowBlock frames, and
// channel(c), its output of channel c. Single-threaded.
#pragma once

#include <benchmark/benchmark.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "vst_template.h"
#include "workloads.h"

namespace front_end_rows {

inline constexpr int32_t kRowBlock = 256;
inline constexpr double kRowSampleRate = 44100.0;

struct VstRig {
    VstRig() : effect(makeEffect(Workload::kDur12Full)) {
        effect->setSampleRate(static_cast<float>(kRowSampleRate));
    }
    void run() {
        std::array<float*, 2> inputs{in[0].data(), in[1].data()};
        std::array<float*, 2> outputs{out[0].data(), out[1].data()};
        effect->processReplacing(inputs.data(), outputs.data(), kRowBlock);
    }
    [[nodiscard]] const float* channel(size_t c) const { return out[c].data(); }

    std::unique_ptr<LumivoxVst2> effect;
    std::array<std::array<float, kRowBlock>, 2> in{};
    std::array<std::array<float, kRowBlock>, 2> out{};
};

template <class Rig>
void measure(benchmark::State& state) {
    Rig rig;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        rig.run();
        benchmark::DoNotOptimize(rig.channel(0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRowBlock);
}

// Sixty-four blocks of rig against the effect's, to the bit; name leads the
// message that says where they part.
template <class Rig>
bool sameSamplesAsTheEffect(Rig& rig, const char* name) {
    VstRig vst;
    for (int block = 0; block < 64; ++block) {
        rig.run();
        vst.run();
        for (size_t c = 0; c < 2; ++c) {
            for (int32_t i = 0; i < kRowBlock; ++i) {
                if (std::bit_cast<uint32_t>(rig.channel(c)[i]) !=
                    std::bit_cast<uint32_t>(vst.channel(c)[i])) {
                    std::fprintf(stderr, "%s: block %d channel %zu sample %d differs\n", name,
                                 block, c, i);
                    return false;
                }
            }
        }
    }
    return true;
}

// Runs the registered rows once the samples agree; 1 when they do not.
inline int runRows(int argc, char** argv, bool samplesAgree) {
    if (!samplesAgree) {
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 2;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace front_end_rows
