// Tuning's benchmark rows: each workload measured through processReplacing
// as shipped (best path, channel reuse), one state per row:
//   equal   Tuning Equal, nothing moving: the steady render;
//   just    Tuning Just, nothing moving;
//   scale   Tuning Scale with twelve equal steps loaded, nothing moving;
//   moving  Tuning Just with Smooth 500 ms, and (MIDI5) the lowest note
//           released and pressed again every 16384 frames, so that the held
//           notes always glide; the chord (DUR12) has its root retuned
//           instead, which glides nothing and moves no weight.
// Benchmark thread.
#include "tuning_rows.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "midi_event_list.h"
#include "param_ids.h"
#include "state_rows.h"
#include "workloads.h"

namespace {

enum class TuningState { kEqual, kJust, kScale, kMoving };
constexpr TuningState kStates[] = {TuningState::kEqual, TuningState::kJust, TuningState::kScale,
                                   TuningState::kMoving};
constexpr int kNumStates = static_cast<int>(std::size(kStates));
constexpr Workload kTuningWorkloads[] = {Workload::kDur12Full, Workload::kMidiFive};
constexpr int32_t kFramesPerMove = 16384;
constexpr float kSmooth500Ms = 1.0F;

const char* stateName(TuningState state) {
    switch (state) {
    case TuningState::kEqual:
        return "equal";
    case TuningState::kJust:
        return "just";
    case TuningState::kScale:
        return "scale";
    case TuningState::kMoving:
        return "moving";
    }
    return "?";
}

std::string equalTwelve() {
    std::string text = "twelve\n12\n";
    for (int step = 1; step <= 12; ++step) {
        text += std::to_string(step * 100) + ".0\n";
    }
    return text;
}

StateRows<TuningState, kNumStates>& rows() {
    static StateRows<TuningState, kNumStates> table;
    return table;
}

void measure(benchmark::State& state, Workload workload, TuningState tuning, int32_t block) {
    const std::unique_ptr<LumivoxVst2> effect = makeEffect(workload);
    std::vector<float> left(static_cast<size_t>(block));
    std::vector<float> right(static_cast<size_t>(block));
    std::vector<float> silence(static_cast<size_t>(block));
    float* inputs[] = {silence.data(), silence.data()};
    float* outputs[] = {left.data(), right.data()};
    const bool midi = workload == Workload::kMidiFive;
    switch (tuning) {
    case TuningState::kEqual:
        break;
    case TuningState::kJust:
        effect->setParameter(kParamTuning, 1.0F);
        break;
    case TuningState::kScale:
        effect->instrument().loadScale(equalTwelve(), "");
        effect->setParameter(kParamTuning, 2.0F);
        break;
    case TuningState::kMoving:
        effect->setParameter(kParamSmooth, kSmooth500Ms);
        effect->setParameter(kParamTuning, 1.0F);
        break;
    }
    // Past the first blocks, where the retuned notes settle.
    for (int32_t done = 0; done < 2205; done += block) {
        effect->processReplacing(inputs, outputs, block);
    }
    const int32_t blocksPerMove = std::max(1, kFramesPerMove / block);
    int32_t blocks = 0;
    int move = 0;
    const uint8_t lowest = kMidiNotes[0];
    constexpr float kRoots[] = {0.3F, 0.31F};
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        if (tuning == TuningState::kMoving && blocks++ % blocksPerMove == 0) {
            if (midi) {
                MidiEventList event;
                event.add({static_cast<uint8_t>(move % 2 == 0 ? 0x80 : 0x90), lowest, kVelocity});
                effect->processEvents(event.events());
            } else {
                effect->setParameter(kParamNote, kRoots[move % 2]);
            }
            ++move;
        }
        effect->processReplacing(inputs, outputs, block);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        benchmark::ClobberMemory();
    }
    countFrames(state, block);
}

}  // namespace

void registerTuningRows(bool smoke) {
    rows().addAll(smoke, "tuning", kTuningWorkloads, kStates, stateName, measure);
}

bool noteTuningRun(const benchmark::BenchmarkReporter::Run& run) { return rows().note(run); }

void printTuningSummary() {
    if (rows().fastest.empty()) {
        return;
    }
    std::printf("\nTuning: ns per stereo frame, product path, one instance\n");
    std::printf("%-9s %5s | %9s %9s %9s %9s | %10s %11s %11s\n", "workload", "block", "equal",
                "just", "scale", "moving", "just/equal", "scale/equal", "moving/just");
    double worstJust = 0.0;
    double worstScale = 0.0;
    double worstMoving = 0.0;
    for (const auto& [row, cells] : rows().fastest) {
        const auto cell = [&](TuningState s) { return cells[static_cast<int>(s)]; };
        const double just = stateRatio(cell(TuningState::kJust), cell(TuningState::kEqual));
        const double scale = stateRatio(cell(TuningState::kScale), cell(TuningState::kEqual));
        const double moving = stateRatio(cell(TuningState::kMoving), cell(TuningState::kJust));
        std::printf("%-9s %5d | %9.2f %9.2f %9.2f %9.2f | %10.2f %11.2f %11.2f\n",
                    workloadName(row.workload), row.block, cell(TuningState::kEqual),
                    cell(TuningState::kJust), cell(TuningState::kScale), cell(TuningState::kMoving),
                    just, scale, moving);
        worstJust = std::max(worstJust, just);
        worstScale = std::max(worstScale, scale);
        worstMoving = std::max(worstMoving, moving);
    }
    std::printf("\nTargets (Tuning, the worst row)\n");
    printTarget("Just steady / Equal (per frame), within noise", worstJust, 1.1);
    printTarget("Scale steady / Equal (per frame), within noise", worstScale, 1.1);
    printTarget("while notes glide / Just steady (per frame)", worstMoving, 1.5);
}
