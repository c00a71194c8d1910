// What the rows that measure one workload and block size in several states
// (Smooth's, Tuning's) share: the benchmarks registered under their names,
// the fastest repetition of each as ns per stereo frame, and the summary's
// ratios and targets. Benchmark thread.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "workloads.h"

struct StateRow {
    Workload workload;
    int32_t block;
    bool operator<(const StateRow& other) const {
        return workload != other.workload ? workload < other.workload : block < other.block;
    }
};

template <typename State, int kNumStates>
class StateRows {
public:
    // Registers a benchmark row of that name for the row's workload and block.
    template <typename Measure>
    void add(const std::string& name, StateRow row, State state, Measure measure) {
        names[name] = {row, state};
        benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& s) {
            measure(s);
        })->Unit(benchmark::kMicrosecond);
    }

    // A row per workload, block (only 256 in a smoke run) and state, named
    // "<workload>/<prefix>_<state>/block:<frames>"; measure(state, workload,
    // one of states, block) times one.
    template <typename Workloads, typename States, typename NameOf, typename Measure>
    void addAll(bool smoke, const char* prefix, const Workloads& workloads, const States& states,
                NameOf nameOf, Measure measure) {
        static constexpr int32_t kBlocks[] = {32, 256, 1024};
        for (const Workload workload : workloads) {
            for (const int32_t block : kBlocks) {
                if (smoke && block != 256) {
                    continue;
                }
                for (const State state : states) {
                    const std::string name = std::string(workloadName(workload)) + "/" + prefix +
                                             "_" + nameOf(state) +
                                             "/block:" + std::to_string(block);
                    add(name, {workload, block}, state,
                        [=](benchmark::State& s) { measure(s, workload, state, block); });
                }
            }
        }
    }

    // Keeps the fastest repetition of a row of these; false for another's.
    bool note(const benchmark::BenchmarkReporter::Run& run) {
        const auto found = names.find(run.run_name.str());
        if (found == names.end()) {
            return false;
        }
        const auto counter = run.counters.find("ns_per_frame");
        if (run.error_occurred || run.run_type != benchmark::BenchmarkReporter::Run::RT_Iteration ||
            counter == run.counters.end()) {
            return true;
        }
        double& cell = fastest[found->second.row][static_cast<int>(found->second.state)];
        const double ns = counter->second.value * 1e9;
        cell = cell == 0.0 ? ns : std::min(cell, ns);
        return true;
    }

    std::map<StateRow, std::array<double, kNumStates>> fastest;

private:
    struct Registered {
        StateRow row;
        State state;
    };
    std::map<std::string, Registered> names;
};

// The cost of a benchmark row as ns per frame of a block.
inline void countFrames(benchmark::State& state, int32_t block) {
    state.counters["ns_per_frame"] = benchmark::Counter(
        static_cast<double>(block),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

inline double stateRatio(double numerator, double denominator) {
    return denominator > 0.0 && numerator > 0.0 ? numerator / denominator : 0.0;
}

inline void printTarget(const char* what, double value, double bound) {
    std::printf("  %-58s %7.2f  (<= %.2f)  %s\n", what, value, bound,
                value <= 0.0 ? "not measured" : (value <= bound ? "met" : "NOT MET"));
}
