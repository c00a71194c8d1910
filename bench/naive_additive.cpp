#include "naive_additive.h"

#include <cmath>
#include <numbers>

void NaiveAdditive::render(int32_t frames, float* out, double sampleRate, int32_t channel,
                           float midiSwitch) {
    const bool midiMode = midiSwitch == 1.0F;
    for (int32_t n = 0; n < frames; ++n) {
        double sample = 0.0;
        for (int32_t v = 0; v <= engine.lastVoiceIndex(); ++v) {
            const double hz = engine.voiceFrequency(v);
            for (int k = 1; k <= kNumHarmonics; ++k) {
                if (k * hz >= sampleRate / 2.0) {
                    continue;
                }
                double& p = phase[v][k - 1][channel];
                p += 2.0 * std::numbers::pi * k * hz / sampleRate;
                if (p > 2.0 * std::numbers::pi) {
                    p -= 2.0 * std::numbers::pi;
                }
                const float percent =
                    midiMode ? engine.harmonicLevel(0, k - 1) : engine.harmonicLevel(v, k - 1);
                double amplitude = percent / 250.0 * 0.9 * engine.gain();
                if (midiMode) {
                    amplitude *= engine.velocity(v);
                }
                sample += amplitude * std::sin(p + std::numbers::pi / 2.0);
            }
        }
        out[n] = static_cast<float>(sample);
    }
}
