// The render as its definition reads, one sample at a time, kept here only to
// measure the product against: the angular step divided out for every voice
// of every sample, the voice count asked before every voice, every setting
// re-read where it is used. Runs on the benchmark's thread.
#pragma once

#include <cstdint>

#include "chord_engine.h"

class LiteralRender {
public:
    // Takes the settings and states of `engine` (copied).
    explicit LiteralRender(const ChordEngine& engine) : engine(engine) {}

    void render(int32_t frames, float* out, double sampleRate, int32_t channel, float midiSwitch);
    // Whether a sample rendered so far reached full scale.
    [[nodiscard]] bool peaked() const { return reachedFullScale; }

private:
    // The coefficient 2 sin(k omega / 2) of the mended tuning, evaluated again
    // only when a voice's omega changes: a sine per partial and sample would
    // measure the library's sine, not the render.
    struct Coefficient {
        float omega = -1.0F;
        double epsilon[kNumHarmonics]{};
    };

    ChordEngine engine;
    Coefficient coefficients[kNumVoices][kNumChannels]{};
    bool reachedFullScale = false;
};
