// One voice of the chord engine: its tuning, its five harmonic levels, and the
// oscillator states of its five partials for each output channel. The engine
// owns its voices; the states are the audio thread's.
#pragma once

#include <array>

#include "relaxed.h"

constexpr int kNumHarmonics = 5;
constexpr int kNumChannels = 2;

// Every oscillator starts at phase 0 with this amplitude.
constexpr float kInitialCosState = 0.9F;

// The recursion's states of a voice's partials: [harmonic][channel].
struct OscillatorStates {
    OscillatorStates();

    float cosState[kNumHarmonics][kNumChannels];
    float sinState[kNumHarmonics][kNumChannels];
    // The coefficient each oscillator last turned with: render rescales a
    // state when it changes, so that a retune keeps the amplitude.
    float lastEpsilon[kNumHarmonics][kNumChannels];  // 0 before it first sounds
};

// The engine's record of one voice.
struct ChordVoice {
    // Written by the parameter and MIDI threads, read once per render call.
    Relaxed<float> frequency{0.0F};
    std::array<Relaxed<float>, kNumHarmonics> harmonics{};  // percent, element h is harmonic h + 1

    // Audio thread only.
    OscillatorStates oscillators;
};
