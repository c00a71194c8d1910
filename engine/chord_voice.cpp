// Oscillator states as a voice starts: phase 0 at the initial amplitude, no
// coefficient yet. Built with the engine, on whichever thread makes it.
#include "chord_voice.h"

OscillatorStates::OscillatorStates() {
    for (int h = 0; h < kNumHarmonics; ++h) {
        for (int c = 0; c < kNumChannels; ++c) {
            cosState[h][c] = kInitialCosState;
            sinState[h][c] = 0.0F;
            lastEpsilon[h][c] = 0.0F;
        }
    }
}
