// The render loop: runs on the audio thread, allocates nothing, and keeps the
// rounding of every step (floats stored, double arithmetic between two stores)
// because the output is defined to the bit.
#include <cmath>
#include <cstddef>
#include <numbers>

#include "chord_engine.h"

namespace {

// One sounding partial of one block: where its state lives, the coefficient of
// its recursion and the weight of its term, all fixed for the call.
struct Partial {
    float* cosState;
    float* sinState;
    double epsilon;
    double level;     // percent / 250
    double velocity;  // MIDI mode only
    bool sounds;
};

constexpr double kLevelScale = 250.0;
constexpr size_t kNumPartials = static_cast<size_t>(kNumVoices) * kNumHarmonics;

}  // namespace

void CChordEngine::render(int32_t frames, float* out, double sampleRate, int32_t channel,
                          float midiSwitch) {
    if (frames <= 0 || out == nullptr || channel < 0 || channel >= kNumChannels) {
        return;
    }
    const bool midiMode = midiSwitch == 1.0F;
    const int32_t lastVoice = lastVoiceIndex();
    const double blockGain = gain.load();

    std::array<Partial, kNumPartials> partials{};
    int count = 0;
    for (int32_t v = 0; v <= lastVoice; ++v) {
        CChordVoice& voice = voices[v];
        const auto omega = static_cast<float>(2.0 * std::numbers::pi *
                                              static_cast<double>(voice.frequency.load()) /
                                              sampleRate);
        for (int k = 1; k <= kNumHarmonics; ++k) {
            Partial& p = partials[count++];
            const double step = k * static_cast<double>(omega);
            // At or above half the sample rate a partial would alias, and its
            // recursion would no longer stay bounded: it is left silent.
            p.sounds = std::fabs(step) < std::numbers::pi;
            p.epsilon = p.sounds ? static_cast<double>(static_cast<float>(2.0 * std::sin(step / 2.0)))
                                 : 0.0;
            const float percent = midiMode ? voices[0].harmonics[k - 1].load()
                                           : voice.harmonics[k - 1].load();
            p.level = static_cast<double>(percent) / kLevelScale;
            p.velocity = static_cast<double>(velocities[v].load());
            p.cosState = &voice.cosState[k - 1][channel];
            p.sinState = &voice.sinState[k - 1][channel];
        }
    }

    // Work on local copies of the states for the whole block.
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
        peaked = true;
    }
}
