// Additive synthesis as one would first write it: a phase per partial and a
// library sine per partial and sample. The same voices, levels and gain as
// the product; not the same samples. Measured only; benchmark thread.
#pragma once

#include <cstdint>

#include "chord_engine.h"

class NaiveAdditive {
public:
    explicit NaiveAdditive(const ChordEngine& engine) : engine(engine) {}

    void render(int32_t frames, float* out, double sampleRate, int32_t channel, float midiSwitch);

private:
    ChordEngine engine;
    double phase[kNumVoices][kNumHarmonics][kNumChannels]{};
};
