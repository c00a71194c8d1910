#include "chord_voice.h"

CChordVoice::CChordVoice() {
    for (int h = 0; h < kNumHarmonics; ++h) {
        for (int c = 0; c < kNumChannels; ++c) {
            cosState[h][c] = kInitialCosState;
            sinState[h][c] = 0.0F;
            lastEpsilon[h][c] = 0.0F;
        }
    }
}
