// The VST3 bundle's process side by side with the VST 2.4 effect's
// processReplacing, for the same chord (DUR12, harmonics 1 to 5 at 100 %,
// Peaking on) and block size (256). The VST3 instance is loaded from the
// bundle as a host loads it and called as a host calls it on a block with no
// events or parameter changes: one output bus of two channels. First checks
// that both write the same samples, so the two rows measure the same work.
// Single-threaded.
//
//   vst3_bench [Google Benchmark flags]
#include <benchmark/benchmark.h>

#include <array>
#include <bit>
#include <cstdio>
#include <memory>
#include <vector>

#include "param_ids.h"
#include "vst3_host.h"
#include "workloads.h"

namespace {

constexpr int32_t kBlock = 256;
constexpr double kSampleRate = 44100.0;

struct Vst3Rig {
    Vst3Rig() {
        host.start(kSampleRate, kBlock);
        // The settings arrive with a first block of no frames, as hosts send
        // changes between blocks.
        std::vector<Vst3Point> settings{{kParamChords, 0, 1.0}, {kParamPeaking, 0, 1.0}};
        for (uint32_t h = kParamHarm1; h <= kParamHarm5; ++h) {
            settings.push_back({h, 0, 1.0});
        }
        std::vector<float> left;
        std::vector<float> right;
        host.process(0, left, right, settings);
        channels = {out[0].data(), out[1].data()};
        bus.num_channels = 2;
        bus.channel_buffers_32 = channels.data();
        data.process_mode = V3_REALTIME;
        data.symbolic_sample_size = V3_SAMPLE_32;
        data.nframes = kBlock;
        data.num_output_buses = 1;
        data.outputs = &bus;
    }
    void run() {
        v3_audio_processor** processor = host.processor();
        v3_cpp_obj(processor)->process(processor, &data);
    }
    Vst3Host host{LUMIVOX_VST3_BUNDLE_DIR};
    std::array<std::array<float, kBlock>, 2> out{};
    std::array<float*, 2> channels{};
    v3_audio_bus_buffers bus{};
    v3_process_data data{};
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

template <class Rig>
void measure(benchmark::State& state) {
    Rig rig;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        rig.run();
        benchmark::DoNotOptimize(rig.out[0].data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBlock);
}

BENCHMARK(measure<VstRig>)->Name("BM_vst_processReplacing/DUR12/256");
BENCHMARK(measure<Vst3Rig>)->Name("BM_vst3_process/DUR12/256");

bool sameSamples() {
    Vst3Rig vst3;
    VstRig vst;
    for (int block = 0; block < 64; ++block) {
        vst3.run();
        vst.run();
        for (size_t c = 0; c < 2; ++c) {
            for (int32_t i = 0; i < kBlock; ++i) {
                if (std::bit_cast<uint32_t>(vst3.out[c][static_cast<size_t>(i)]) !=
                    std::bit_cast<uint32_t>(vst.out[c][static_cast<size_t>(i)])) {
                    std::fprintf(stderr, "vst3_bench: block %d channel %zu sample %d differs\n",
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
