// The LV2 plug-in's run() side by side with the VST module's
// processReplacing, for the same chord (DUR12, harmonics 1 to 5 at 100 %,
// Peaking on) and block size (256), each through its adapter as a host
// drives it: the LV2 one with its control ports, an empty event sequence and
// a notify buffer. First checks that both write the same samples, so the two
// rows measure the same work. Single-threaded.
//
//   lv2_bench [Google Benchmark flags]
#include <benchmark/benchmark.h>

#include <array>
#include <bit>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include "lv2_plugin.h"
#include "lv2_ports.h"
#include "lv2_urid_table.h"
#include "workloads.h"

namespace {

constexpr uint32_t kBlock = 256;
constexpr double kSampleRate = 44100.0;
constexpr size_t kAtomBytes = 4096;

// One LV2 instance with the buffers a host gives it.
struct Lv2Rig {
    Lv2Rig() : plugin(kSampleRate, urids.map()), events(kAtomBytes / 8), notify(kAtomBytes / 8) {
        for (int32_t i = 0; i < kNumParams; ++i) {
            controls[static_cast<size_t>(i)] = lv2_ports::portRange(i).defaultValue;
            plugin.connectPort(lv2_ports::paramPort(i), &controls[static_cast<size_t>(i)]);
        }
        controls[kParamChords] = 4.0F;  // DUR12
        for (int32_t h = kParamHarm1; h <= kParamHarm5; ++h) {
            controls[static_cast<size_t>(h)] = 100.0F;
        }
        controls[kParamPeaking] = 1.0F;
        plugin.connectPort(lv2_ports::kControlIn, events.data());
        plugin.connectPort(lv2_ports::kAudioInLeft, in[0].data());
        plugin.connectPort(lv2_ports::kAudioInRight, in[1].data());
        plugin.connectPort(lv2_ports::kAudioOutLeft, out[0].data());
        plugin.connectPort(lv2_ports::kAudioOutRight, out[1].data());
        plugin.connectPort(lv2_ports::kNotify, notify.data());
        plugin.connectPort(lv2_ports::kVolumeInForce, &volumeInForce);
        plugin.activate();
    }

    void run() {
        auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(events.data());
        sequence->atom = {sizeof(LV2_Atom_Sequence_Body),
                          urids.map().map(urids.map().handle, LV2_ATOM__Sequence)};
        sequence->body = {0, 0};
        auto* output = reinterpret_cast<LV2_Atom*>(notify.data());
        output->size = kAtomBytes - sizeof(LV2_Atom);
        plugin.run(kBlock);
    }

    UridTable urids;
    LumivoxLv2 plugin;
    std::array<float, kNumParams> controls{};
    std::vector<uint64_t> events;
    std::vector<uint64_t> notify;
    std::array<std::array<float, kBlock>, 2> in{};
    std::array<std::array<float, kBlock>, 2> out{};
    float volumeInForce = 0.0F;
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

void BM_lv2_run(benchmark::State& state) {
    Lv2Rig rig;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        rig.run();
        benchmark::DoNotOptimize(rig.out[0].data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBlock);
}

BENCHMARK(BM_vst_processReplacing)->Name("BM_vst_processReplacing/DUR12/256");
BENCHMARK(BM_lv2_run)->Name("BM_lv2_run/DUR12/256");

// Both adapters over the same instrument: the same samples, block after block.
bool sameSamples() {
    Lv2Rig lv2;
    VstRig vst;
    for (int block = 0; block < 64; ++block) {
        lv2.run();
        vst.run();
        for (size_t c = 0; c < 2; ++c) {
            for (uint32_t i = 0; i < kBlock; ++i) {
                if (std::bit_cast<uint32_t>(lv2.out[c][i]) !=
                    std::bit_cast<uint32_t>(vst.out[c][i])) {
                    std::fprintf(stderr, "lv2_bench: block %d channel %zu sample %u differs\n",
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
