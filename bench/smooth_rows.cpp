// Smooth's benchmark rows: each workload measured through processReplacing
// as shipped (best path, channel reuse) in three states, one per row:
//   off      Smooth 0, every amplitude still: the steady render;
//   ramping  Smooth 500 ms and Volume moved every 16384 frames (0.37 s), so
//            that every partial's weight is always on its way somewhere;
//   after    Smooth 5 ms, Volume moved once and 50 ms rendered before timing:
//            the ramps have ended;
//   changing Smooth 0 and Volume moved every block, so that every block
//            renders a new layout (as a stream of pitch bends would).
// Benchmark thread.
#include "smooth_rows.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "param_ids.h"
#include "state_rows.h"
#include "workloads.h"

namespace {

enum class SmoothState { kOff, kRamping, kAfter, kChanging };
constexpr SmoothState kStates[] = {SmoothState::kOff, SmoothState::kRamping, SmoothState::kAfter,
                                   SmoothState::kChanging};
constexpr int kNumStates = static_cast<int>(std::size(kStates));
constexpr Workload kSmoothWorkloads[] = {Workload::kDur12Full, Workload::kMidiFive};

// Smooth's normalized values: its curve is the square of the position.
constexpr float kSmooth500Ms = 1.0F;
// 0.1 squared is 0.01, and 0.01 of the 500 ms at position 1 gives 5 ms.
constexpr float kSmooth5Ms = 0.1F;
constexpr int32_t kFramesPerMove = 16384;

const char* stateName(SmoothState state) {
    switch (state) {
    case SmoothState::kOff:
        return "off";
    case SmoothState::kRamping:
        return "ramping";
    case SmoothState::kAfter:
        return "after";
    case SmoothState::kChanging:
        return "changing";
    }
    return "?";
}

StateRows<SmoothState, kNumStates>& rows() {
    static StateRows<SmoothState, kNumStates> table;
    return table;
}

void measure(benchmark::State& state, Workload workload, SmoothState smooth, int32_t block) {
    const std::unique_ptr<LumivoxVst2> effect = makeEffect(workload);
    std::vector<float> left(static_cast<size_t>(block));
    std::vector<float> right(static_cast<size_t>(block));
    std::vector<float> silence(static_cast<size_t>(block));
    float* inputs[] = {silence.data(), silence.data()};
    float* outputs[] = {left.data(), right.data()};
    // Volume between -6 dB and -9 dB: far from the peak guard's reach.
    constexpr float kVolumes[] = {0.5F, 0.35F};
    if (smooth == SmoothState::kRamping) {
        effect->setParameter(kParamSmooth, kSmooth500Ms);
    } else if (smooth == SmoothState::kAfter) {
        effect->setParameter(kParamSmooth, kSmooth5Ms);
        effect->setParameter(kParamVolume, kVolumes[1]);
        for (int32_t done = 0; done < 2205; done += block) {
            effect->processReplacing(inputs, outputs, block);
        }
    }
    const int32_t blocksPerMove = std::max(1, kFramesPerMove / block);
    int32_t blocks = 0;
    int move = 0;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        if ((smooth == SmoothState::kRamping && blocks++ % blocksPerMove == 0) ||
            smooth == SmoothState::kChanging) {
            effect->setParameter(kParamVolume, kVolumes[move++ % 2]);
        }
        effect->processReplacing(inputs, outputs, block);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        benchmark::ClobberMemory();
    }
    countFrames(state, block);
}

}  // namespace

void registerSmoothRows(bool smoke) {
    rows().addAll(smoke, "smooth", kSmoothWorkloads, kStates, stateName, measure);
}

bool noteSmoothRun(const benchmark::BenchmarkReporter::Run& run) { return rows().note(run); }

void printSmoothSummary() {
    if (rows().fastest.empty()) {
        return;
    }
    std::printf("\nSmooth: ns per stereo frame, product path, one instance\n");
    std::printf("%-9s %5s | %9s %9s %9s %9s | %14s %12s %15s\n", "workload", "block", "off",
                "ramping", "after", "changing", "ramping / off", "after / off", "changing / off");
    double worstRamping = 0.0;
    double worstAfter = 0.0;
    double worstChanging = 0.0;
    for (const auto& [row, cells] : rows().fastest) {
        const double off = cells[static_cast<int>(SmoothState::kOff)];
        const double ramping = stateRatio(cells[static_cast<int>(SmoothState::kRamping)], off);
        const double after = stateRatio(cells[static_cast<int>(SmoothState::kAfter)], off);
        const double changing = stateRatio(cells[static_cast<int>(SmoothState::kChanging)], off);
        std::printf("%-9s %5d | %9.2f %9.2f %9.2f %9.2f | %14.2f %12.2f %15.2f\n",
                    workloadName(row.workload), row.block, off,
                    cells[static_cast<int>(SmoothState::kRamping)],
                    cells[static_cast<int>(SmoothState::kAfter)],
                    cells[static_cast<int>(SmoothState::kChanging)], ramping, after, changing);
        worstRamping = std::max(worstRamping, ramping);
        worstAfter = std::max(worstAfter, after);
        worstChanging = std::max(worstChanging, changing);
    }
    std::printf("\nTargets (Smooth, the worst row)\n");
    printTarget("while ramps run / Smooth off (per frame)", worstRamping, 1.5);
    printTarget("after the ramps / Smooth off (per frame), within noise", worstAfter, 1.1);
    printTarget("a change every block / Smooth off (per frame)", worstChanging, 1.5);
}
