// The musical situations the benchmarks measure, set up on an effect object
// through its parameters and MIDI input as a host would. Benchmark thread.
#pragma once

#include <cstdint>
#include <memory>

#include "vst_template.h"

enum class Workload {
    kDur12Full,  // DUR12, harmonics 1 to 5 at 100 %, Peaking on
    kTonOne,     // TON, harmonic 1 at 100 %
    kMidiFive,   // MIDI mode, five held notes, harmonics 1 to 5 at 100 %, Peaking on
    kDefaults,   // every parameter at its default (all levels 0)
};

constexpr Workload kWorkloads[] = {Workload::kDur12Full, Workload::kTonOne, Workload::kMidiFive,
                                   Workload::kDefaults};

// The notes MIDI5 holds, lowest first, and their velocity.
inline constexpr uint8_t kMidiNotes[] = {60, 64, 67, 70, 72};
inline constexpr uint8_t kVelocity = 100;

const char* workloadName(Workload workload);
std::unique_ptr<LumivoxVst2> makeEffect(Workload workload);
// The plain value of the MIDI parameter, as the audio callback passes it on.
float midiSwitchOf(Workload workload);
