#include "literal_render.h"

#include <cmath>
#include <numbers>

void LiteralRender::render(int32_t frames, float* out, double sampleRate, int32_t channel,
                           float midiSwitch) {
    float c[kNumVoices][kNumHarmonics];
    float s[kNumVoices][kNumHarmonics];
    for (int v = 0; v < kNumVoices; ++v) {
        for (int h = 0; h < kNumHarmonics; ++h) {
            c[v][h] = engine.oscillators(v).cosState[h][channel];
            s[v][h] = engine.oscillators(v).sinState[h][channel];
        }
    }
    for (int32_t n = 0; n < frames; ++n) {
        float accumulator = 0.0F;
        for (int32_t v = 0; v <= engine.lastVoiceIndex(); ++v) {
            const auto omega =
                static_cast<float>(2.0 * std::numbers::pi *
                                   static_cast<double>(engine.voiceFrequency(v)) / sampleRate);
            Coefficient& coefficient = coefficients[v][channel];
            if (omega != coefficient.omega) {
                coefficient.omega = omega;
                for (int k = 1; k <= kNumHarmonics; ++k) {
                    const double step = k * static_cast<double>(omega);
                    coefficient.epsilon[k - 1] =
                        static_cast<double>(static_cast<float>(2.0 * std::sin(step / 2.0)));
                }
            }
            for (int k = 1; k <= kNumHarmonics; ++k) {
                if (!(std::fabs(k * static_cast<double>(omega)) < std::numbers::pi)) {
                    continue;
                }
                const double epsilon = coefficient.epsilon[k - 1];
                float& cosine = c[v][k - 1];
                float& sine = s[v][k - 1];
                cosine = static_cast<float>(static_cast<double>(cosine) -
                                            static_cast<double>(sine) * epsilon);
                sine = static_cast<float>(static_cast<double>(sine) +
                                          static_cast<double>(cosine) * epsilon);
                const bool midiMode = midiSwitch == 1.0F;
                const float percent =
                    midiMode ? engine.harmonicLevel(0, k - 1) : engine.harmonicLevel(v, k - 1);
                double term = static_cast<double>(percent) / 250.0 * static_cast<double>(cosine);
                if (midiMode) {
                    term *= static_cast<double>(engine.velocity(v));
                }
                term *= static_cast<double>(engine.gain());
                accumulator = static_cast<float>(static_cast<double>(accumulator) + term);
            }
        }
        out[n] = accumulator;
        if (std::fabs(accumulator) >= 1.0F) {
            reachedFullScale = true;
        }
    }
    for (int v = 0; v < kNumVoices; ++v) {
        for (int h = 0; h < kNumHarmonics; ++h) {
            engine.oscillators(v).cosState[h][channel] = c[v][h];
            engine.oscillators(v).sinState[h][channel] = s[v][h];
        }
    }
}
