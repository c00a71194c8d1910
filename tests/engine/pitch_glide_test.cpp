// A voice tuned over another moves to its new pitch over the smoothing time
// when it glides, and at once without one; either way the wave goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "chord_engine.h"
#include "signal_measure.h"

namespace {

constexpr double kRate = 44100.0;
constexpr float kMidi = 1.0F;
constexpr int32_t kTenMs = 441;

// Voice 1 alone, at 7/4 over a silent voice 0 of 200 Hz: 350 Hz. After the
// first half second voice 0 goes to 220 Hz, which takes voice 1 to 385 Hz.
struct Glide {
    std::vector<float> before;
    std::vector<float> after;
};

Glide playRetune(float smoothMs, bool glides, int32_t block, int32_t channel = 0) {
    ChordEngine engine;
    engine.setChordType(kChordMidiVoices);
    engine.setVolume(2.0F);
    engine.setSmoothTime(smoothMs);
    engine.setHarmonicLevel(0, 0, 50.0F);
    engine.setVelocity(1, 1.0F);
    engine.setVoiceFrequency(0, 200.0F);
    engine.setVoiceRatio(1, {0, 7, 4});
    engine.setVoiceGlides(1, glides);
    Glide glide{std::vector<float>(22050), std::vector<float>(44100)};
    const auto play = [&](std::vector<float>& out) {
        std::vector<float> other(static_cast<size_t>(block));
        for (size_t at = 0; at < out.size(); at += static_cast<size_t>(block)) {
            const auto frames = static_cast<int32_t>(std::min<size_t>(block, out.size() - at));
            // Both channels, as a front end renders them.
            engine.render(frames, channel == 0 ? out.data() + at : other.data(), kRate, 0, kMidi);
            engine.render(frames, channel == 1 ? out.data() + at : other.data(), kRate, 1, kMidi);
        }
    };
    play(glide.before);
    engine.setVoiceFrequency(0, 220.0F);
    play(glide.after);
    return glide;
}

std::vector<float> slice(const std::vector<float>& samples, int32_t from, int32_t frames) {
    return {samples.begin() + from, samples.begin() + from + frames};
}

double largestStep(const std::vector<float>& samples) {
    double step = 0.0;
    for (size_t n = 1; n < samples.size(); ++n) {
        step = std::max(step, std::fabs(static_cast<double>(samples[n]) - samples[n - 1]));
    }
    return step;
}

TEST(PitchGlide, MovesOverTheSmoothingTimeAndLandsOnTheNewPitch) {
    const Glide glide = playRetune(100.0F, true, 512);
    EXPECT_NEAR(zeroCrossingFrequency(glide.before, kRate), 350.0, 0.01);
    // Ten-millisecond windows rise step by step from 350 to 385 Hz.
    double previous = 349.0;
    for (int32_t window = 0; window < 10; ++window) {
        const double hz = zeroCrossingFrequency(slice(glide.after, window * kTenMs, kTenMs), kRate);
        const double middle = 350.0 + 35.0 * (window + 0.5) / 10.0;
        EXPECT_NEAR(hz, middle, 3.0) << "window " << window;
        EXPECT_GT(hz, previous - 0.5) << "window " << window;
        previous = hz;
    }
    EXPECT_NEAR(zeroCrossingFrequency(slice(glide.after, 4410, 39690), kRate), 385.0, 0.01);
    // Its amplitude stays, and no sample steps further than the new pitch's do.
    EXPECT_NEAR(peakMagnitude(slice(glide.after, 22050, 22050)), peakMagnitude(glide.before), 1e-3);
    EXPECT_LT(largestStep(slice(glide.after, 0, 4410)),
              largestStep(slice(glide.after, 22050, 22050)) * 1.001);
}

TEST(PitchGlide, WithoutAGlideOrASmoothingTimeTheNewPitchStandsAtOnce) {
    for (const auto& [smooth, glides] : {std::pair{100.0F, false}, std::pair{0.0F, true}}) {
        const Glide at = playRetune(smooth, glides, 512);
        EXPECT_NEAR(zeroCrossingFrequency(slice(at.after, 0, kTenMs), kRate), 385.0, 0.5);
        EXPECT_LT(largestStep(slice(at.after, 0, 4410)),
                  largestStep(slice(at.after, 22050, 22050)) * 1.001);
    }
}

TEST(PitchGlide, GivesTheSameSamplesAtEveryBlockSizeOnBothChannels) {
    const Glide reference = playRetune(100.0F, true, 1);
    for (const int32_t block : {37, 64, 512, 4096}) {
        for (const int32_t channel : {0, 1}) {
            const Glide other = playRetune(100.0F, true, block, channel);
            EXPECT_EQ(other.before, reference.before) << block << " " << channel;
            EXPECT_EQ(other.after, reference.after) << block << " " << channel;
        }
    }
}

}  // namespace
