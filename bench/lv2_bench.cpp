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

#include "front_end_rows.h"
#include "lv2_plugin.h"
#include "lv2_ports.h"
#include "lv2_urid_table.h"
#include "workloads.h"

namespace {

using front_end_rows::kRowBlock;
using front_end_rows::kRowSampleRate;
constexpr size_t kAtomBytes = 4096;

// One LV2 instance with the buffers a host gives it.
struct Lv2Rig {
    Lv2Rig() : plugin(kRowSampleRate, urids.map()), events(kAtomBytes / 8), notify(kAtomBytes / 8) {
        for (int32_t i = 0; i < kNumParams; ++i) {
            controls[static_cast<size_t>(i)] = lv2_ports::portRange(i).defaultValue;
            plugin.connectPort(lv2_ports::paramPort(i), &controls[static_cast<size_t>(i)]);
        }
        controls[kParamChords] = 4.0F;  // DUR12
        for (int32_t h = kParamHarm1; h <= kParamHarm5; ++h) {
            controls[static_cast<size_t>(h)] = 100.0F;
        }
        controls[kParamPeaking] = 1.0F;
        controls[kParamSmooth] = 0.0F;  // the steady path, as the VST module's row
        controls[kParamHeadroom] = 0.0F;
        plugin.connectPort(lv2_ports::kControlIn, events.data());
        plugin.connectPort(lv2_ports::kAudioInLeft, in[0].data());
        plugin.connectPort(lv2_ports::kAudioInRight, in[1].data());
        plugin.connectPort(lv2_ports::kAudioOutLeft, out[0].data());
        plugin.connectPort(lv2_ports::kAudioOutRight, out[1].data());
        plugin.connectPort(lv2_ports::kNotify, notify.data());
        plugin.connectPort(lv2_ports::kVolumeInForce, &volumeInForce);
        plugin.activate();
    }

    [[nodiscard]] const float* channel(size_t c) const { return out[c].data(); }
    void run() {
        auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(events.data());
        sequence->atom = {sizeof(LV2_Atom_Sequence_Body),
                          urids.map().map(urids.map().handle, LV2_ATOM__Sequence)};
        sequence->body = {0, 0};
        auto* output = reinterpret_cast<LV2_Atom*>(notify.data());
        output->size = kAtomBytes - sizeof(LV2_Atom);
        plugin.run(kRowBlock);
    }

    UridTable urids;
    LumivoxLv2 plugin;
    std::array<float, kNumParams> controls{};
    std::vector<uint64_t> events;
    std::vector<uint64_t> notify;
    std::array<std::array<float, kRowBlock>, 2> in{};
    std::array<std::array<float, kRowBlock>, 2> out{};
    float volumeInForce = 0.0F;
};

BENCHMARK(front_end_rows::measure<front_end_rows::VstRig>)
    ->Name("BM_vst_processReplacing/DUR12/256");
BENCHMARK(front_end_rows::measure<Lv2Rig>)->Name("BM_lv2_run/DUR12/256");

}  // namespace

int main(int argc, char** argv) {
    Lv2Rig lv2;
    return front_end_rows::runRows(argc, argv,
                                   front_end_rows::sameSamplesAsTheEffect(lv2, "lv2_bench"));
}
