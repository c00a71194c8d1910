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
#include "param_ids.h"
#include "workloads.h"

namespace {

constexpr uint32_t kBlock = 256;
constexpr double kSampleRate = 44100.0;

struct ClapRig {
    ClapRig() : module(LUMIVOX_CLAP_MODULE_PATH), instance(module) {
        ClapEventList settings;
        settings.paramValue(0, kParamChords, 4.0);  // DUR12
        for (int32_t h = kParamHarm1; h <= kParamHarm5; ++h) {
            settings.paramValue(0, static_cast<clap_id>(h), 1.0);
        }
        settings.paramValue(0, kParamPeaking, 1.0);
        instance.flush(settings);
        ready = instance.activate(kSampleRate, kBlock);
        left.resize(kBlock);
        right.resize(kBlock);
    }
    void run() { instance.process(kBlock, noEvents, left, right); }

    ClapModule module;
    ClapInstance instance;
    ClapEventList noEvents;
    std::vector<float> left;
    std::vector<float> right;
    bool ready = false;
};

struct VstRig {
    VstRig() : effect(makeEffect(Workload::kDur12Full)) {
        effect->setSampleRate(static_cast<float>(kSampleRate));
    }
    void run() {
        std::array<float*, 2> inputs{in[0].data(), in[1].data()};
        std::array<float*, 2> outputs{out[0].data(), out[1].data()};
        effect->processReplacing(inputs.data(), outputs.data(), kBlock);
    }
    std::unique_ptr<CVSTTemplate> effect;
    std::array<std::array<float, kBlock>, 2> in{};
    std::array<std::array<float, kBlock>, 2> out{};
};

void BM_vst_processReplacing(benchmark::State& state) {
    VstRig rig;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        rig.run();
        benchmark::DoNotOptimize(rig.out[0].data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBlock);
}

void BM_clap_process(benchmark::State& state) {
    ClapRig rig;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        rig.run();
        benchmark::DoNotOptimize(rig.left.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBlock);
}

BENCHMARK(BM_vst_processReplacing)->Name("BM_vst_processReplacing/DUR12/256");
BENCHMARK(BM_clap_process)->Name("BM_clap_process/DUR12/256");

// Both front ends over the same instrument: the same samples, block after block.
bool sameSamples() {
    ClapRig clap;
    VstRig vst;
    if (!clap.ready) {
        std::fprintf(stderr, "clap_bench: %s\n", clap.instance.error().c_str());
        return false;
    }
    for (int block = 0; block < 64; ++block) {
        clap.run();
        vst.run();
        for (size_t c = 0; c < 2; ++c) {
            const std::vector<float>& clapOut = c == 0 ? clap.left : clap.right;
            for (uint32_t i = 0; i < kBlock; ++i) {
                if (std::bit_cast<uint32_t>(clapOut[i]) != std::bit_cast<uint32_t>(vst.out[c][i])) {
                    std::fprintf(stderr, "clap_bench: block %d channel %zu sample %u differs\n",
                                 block, c, i);
                    return false;
                }
            }
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (!sameSamples()) {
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
