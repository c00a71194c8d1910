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

#include "front_end_rows.h"
#include "param_ids.h"
#include "vst3_host.h"
#include "workloads.h"

namespace {

using front_end_rows::kRowBlock;
using front_end_rows::kRowSampleRate;

struct Vst3Rig {
    Vst3Rig() {
        host.start(kRowSampleRate, kRowBlock);
        // The settings arrive with a first block of no frames, as hosts send
        // changes between blocks.
        // The steady path, as the VST module's row: Smooth 0, Guard.
        std::vector<Vst3Point> settings{{kParamChords, 0, 1.0},
                                        {kParamPeaking, 0, 1.0},
                                        {kParamSmooth, 0, 0.0},
                                        {kParamHeadroom, 0, 0.0}};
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
        data.nframes = kRowBlock;
        data.num_output_buses = 1;
        data.outputs = &bus;
    }
    [[nodiscard]] const float* channel(size_t c) const { return out[c].data(); }
    void run() {
        v3_audio_processor** processor = host.processor();
        v3_cpp_obj(processor)->process(processor, &data);
    }
    Vst3Host host{LUMIVOX_VST3_BUNDLE_DIR};
    std::array<std::array<float, kRowBlock>, 2> out{};
    std::array<float*, 2> channels{};
    v3_audio_bus_buffers bus{};
    v3_process_data data{};
};

BENCHMARK(front_end_rows::measure<front_end_rows::VstRig>)
    ->Name("BM_vst_processReplacing/DUR12/256");
BENCHMARK(front_end_rows::measure<Vst3Rig>)->Name("BM_vst3_process/DUR12/256");

}  // namespace

int main(int argc, char** argv) {
    Vst3Rig vst3;
    return front_end_rows::runRows(argc, argv,
                                   front_end_rows::sameSamplesAsTheEffect(vst3, "vst3_bench"));
}
