// One voice of the chord engine: its tuning, its five harmonic levels, and the
// oscillator states of its five partials for each output channel.
#pragma once

#include <array>

#include "relaxed.h"

constexpr int kNumHarmonics = 5;
constexpr int kNumChannels = 2;

// Every oscillator starts at phase 0 with this amplitude.
constexpr float kInitialCosState = 0.9F;

class CChordVoice {
public:
    CChordVoice();

    // Written by the parameter and MIDI threads, read once per render call.
    Relaxed<float> frequency{0.0F};
    std::array<Relaxed<float>, kNumHarmonics> harmonics{};  // percent, element h is harmonic h + 1

    // Audio thread only: [harmonic][channel].
    float cosState[kNumHarmonics][kNumChannels];
    float sinState[kNumHarmonics][kNumChannels];
    // The coefficient each oscillator last turned with; 0 before it first sounds.
    float lastEpsilon[kNumHarmonics][kNumChannels];
};
