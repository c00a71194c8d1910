#include "reference_render.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace {

struct Partial {
    float* cosState;
    float* sinState;
    float* lastEpsilon;
    double epsilon;
    double level;
    double velocity;
    bool sounds;
};

constexpr double kLevelScale = 250.0;
constexpr size_t kNumPartials = static_cast<size_t>(kNumVoices) * kNumHarmonics;

// A retuned oscillator keeps the constant of its recursion (see render.cpp).
void keepAmplitude(float& c, float& s, double oldEpsilon, double newEpsilon) {
    if (oldEpsilon == newEpsilon) {
        return;
    }
    const double cw = c;
    const double sw = s;
    const double before = cw * cw + sw * sw - oldEpsilon * cw * sw;
    const double after = cw * cw + sw * sw - newEpsilon * cw * sw;
    if (before > 0.0 && after > 0.0 && before != after && std::isfinite(before / after)) {
        const double scale = std::sqrt(before / after);
        c = static_cast<float>(cw * scale);
        s = static_cast<float>(sw * scale);
    }
}

}  // namespace

bool referenceRender(ChordEngine& engine, int32_t frames, float* out, double sampleRate,
                     int32_t channel, float midiSwitch) {
    if (frames <= 0 || out == nullptr || channel < 0 || channel >= kNumChannels) {
        return false;
    }
    const bool midiMode = midiSwitch == 1.0F;
    const int32_t lastVoice = engine.lastVoiceIndex();
    const double blockGain = engine.gain();

    std::array<Partial, kNumPartials> partials{};
    int count = 0;
    for (int32_t v = 0; v <= lastVoice; ++v) {
        OscillatorStates& oscillators = engine.oscillators(v);
        const auto omega = static_cast<float>(
            2.0 * std::numbers::pi * static_cast<double>(engine.voiceFrequency(v)) / sampleRate);
        for (int k = 1; k <= kNumHarmonics; ++k) {
            Partial& p = partials[count++];
            const double step = k * static_cast<double>(omega);
            const auto epsilon = static_cast<float>(2.0 * std::sin(step / 2.0));
            p.sounds = std::fabs(step) < std::numbers::pi && std::fabs(epsilon) < 2.0F;
            p.epsilon = p.sounds ? static_cast<double>(epsilon) : 0.0;
            const float percent = engine.harmonicLevel(midiMode ? 0 : v, k - 1);
            p.level = static_cast<double>(percent) / kLevelScale;
            p.velocity = static_cast<double>(engine.velocity(v));
            p.cosState = &oscillators.cosState[k - 1][channel];
            p.sinState = &oscillators.sinState[k - 1][channel];
            p.lastEpsilon = &oscillators.lastEpsilon[k - 1][channel];
        }
    }

    std::array<float, kNumPartials> c{};
    std::array<float, kNumPartials> s{};
    for (int i = 0; i < count; ++i) {
        c[i] = *partials[i].cosState;
        s[i] = *partials[i].sinState;
        if (partials[i].sounds) {
            keepAmplitude(c[i], s[i], *partials[i].lastEpsilon, partials[i].epsilon);
            *partials[i].lastEpsilon = static_cast<float>(partials[i].epsilon);
        }
    }

    bool reachedFullScale = false;
    for (int32_t n = 0; n < frames; ++n) {
        float accumulator = 0.0F;
        for (int i = 0; i < count; ++i) {
            const Partial& p = partials[i];
            if (!p.sounds) {
                continue;
            }
            c[i] = static_cast<float>(static_cast<double>(c[i]) -
                                      static_cast<double>(s[i]) * p.epsilon);
            s[i] = static_cast<float>(static_cast<double>(s[i]) +
                                      static_cast<double>(c[i]) * p.epsilon);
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
    return reachedFullScale;
}
