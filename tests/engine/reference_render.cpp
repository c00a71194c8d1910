#include "reference_render.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace {

struct Partial {
    float* cosState;
    float* sinState;
    double epsilon;
    double level;
    double velocity;
    bool sounds;
};

constexpr double kLevelScale = 250.0;
constexpr size_t kNumPartials = static_cast<size_t>(kNumVoices) * kNumHarmonics;

}  // namespace

void referenceRender(CChordEngine& engine, int32_t frames, float* out, double sampleRate,
                     int32_t channel, float midiSwitch) {
    if (frames <= 0 || out == nullptr || channel < 0 || channel >= kNumChannels) {
        return;
    }
    const bool midiMode = midiSwitch == 1.0F;
    const int32_t lastVoice = engine.lastVoiceIndex();
    const double blockGain = engine.gain.load();

    std::array<Partial, kNumPartials> partials{};
    int count = 0;
    for (int32_t v = 0; v <= lastVoice; ++v) {
        CChordVoice& voice = engine.voices[v];
        const auto omega = static_cast<float>(2.0 * std::numbers::pi *
                                              static_cast<double>(voice.frequency.load()) /
                                              sampleRate);
        for (int k = 1; k <= kNumHarmonics; ++k) {
            Partial& p = partials[count++];
            const double step = k * static_cast<double>(omega);
            p.sounds = std::fabs(step) < std::numbers::pi;
            p.epsilon = p.sounds ? static_cast<double>(static_cast<float>(2.0 * std::sin(step / 2.0)))
                                 : 0.0;
            const float percent = midiMode ? engine.voices[0].harmonics[k - 1].load()
                                           : voice.harmonics[k - 1].load();
            p.level = static_cast<double>(percent) / kLevelScale;
            p.velocity = static_cast<double>(engine.velocities[v].load());
            p.cosState = &voice.cosState[k - 1][channel];
            p.sinState = &voice.sinState[k - 1][channel];
        }
    }

    std::array<float, kNumPartials> c{};
    std::array<float, kNumPartials> s{};
    for (int i = 0; i < count; ++i) {
        c[i] = *partials[i].cosState;
        s[i] = *partials[i].sinState;
    }

    bool reachedFullScale = false;
    for (int32_t n = 0; n < frames; ++n) {
        float accumulator = 0.0F;
        for (int i = 0; i < count; ++i) {
            const Partial& p = partials[i];
            if (!p.sounds) {
                continue;
            }
            c[i] = static_cast<float>(static_cast<double>(c[i]) - static_cast<double>(s[i]) * p.epsilon);
            s[i] = static_cast<float>(static_cast<double>(s[i]) + static_cast<double>(c[i]) * p.epsilon);
            double term = p.level * static_cast<double>(c[i]);
            if (midiMode) {
                term *= p.velocity;
            }
            term *= blockGain;
            accumulator = static_cast<float>(static_cast<double>(accumulator) + term);
        }
        out[n] = accumulator;
        reachedFullScale = reachedFullScale || std::fabs(accumulator) >= 1.0F;
    }

    for (int i = 0; i < count; ++i) {
        *partials[i].cosState = c[i];
        *partials[i].sinState = s[i];
    }
    if (reachedFullScale) {
        engine.peaked = true;
    }
}
