// Oscillators that are retuned again and again, or pushed to the edge of the
// band, must keep a bounded amplitude: hosts automate Note every block.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "chord_engine.h"

namespace {

constexpr double kRate = 44100.0;
// The volume level whose gain is exactly 1.
constexpr float kUnitGainVolume = 2.0F;

// What the recursion keeps constant for a coefficient: 0.81 for a fresh state.
double invariant(const OscillatorStates& oscillators, int harmonic, int channel) {
    const double c = oscillators.cosState[harmonic][channel];
    const double s = oscillators.sinState[harmonic][channel];
    const double eps = oscillators.lastEpsilon[harmonic][channel];
    return c * c + s * s - eps * c * s;
}

ChordEngine fiveHarmonicTone() {
    ChordEngine engine;
    engine.setChordType(kChordTon);
    engine.setVolume(kUnitGainVolume);
    for (int h = 0; h < kNumHarmonics; ++h) {
        engine.setHarmonicLevel(0, h, 100.0F);
    }
    return engine;
}

TEST(OscillatorStability, RandomRetunesEveryBlockKeepTheAmplitude) {
    // Before the state was rescaled on retunes, harmonic 5 overflowed to
    // infinity within a minute of such automation; 30 seconds took it past 1e6.
    ChordEngine engine = fiveHarmonicTone();
    std::mt19937 random(7);
    std::uniform_real_distribution<float> note(130.5F, 1048.0F);
    std::vector<float> block(64);
    const int blocks = static_cast<int>(30 * kRate / 64);
    for (int b = 0; b < blocks; ++b) {
        engine.setVoiceFrequency(0, note(random));
        engine.render(64, block.data(), kRate, 0, 0.0F);
    }
    for (int h = 0; h < kNumHarmonics; ++h) {
        EXPECT_NEAR(std::sqrt(invariant(engine.oscillators(0), h, 0)), 0.9, 0.009)
            << "harmonic " << h + 1;
    }
    for (float s : block) {
        ASSERT_LT(std::fabs(s), 10.0F);
    }
}

TEST(OscillatorStability, UnchangedTuningLeavesTheRecursionUntouched) {
    // The rescaling must not touch an oscillator whose coefficient stays: two
    // engines, one rendered in one block and one in many, agree to the bit.
    ChordEngine whole = fiveHarmonicTone();
    ChordEngine pieces = fiveHarmonicTone();
    whole.setVoiceFrequency(0, 523.25F);
    pieces.setVoiceFrequency(0, 523.25F);
    std::vector<float> a(4096);
    std::vector<float> b(4096);
    whole.render(4096, a.data(), kRate, 0, 0.0F);
    for (int offset = 0; offset < 4096; offset += 64) {
        pieces.render(64, b.data() + offset, kRate, 0, 0.0F);
    }
    EXPECT_EQ(a, b);
}

TEST(OscillatorStability, PartialWhoseCoefficientRoundsToTwoIsSilent) {
    // Just below half the sample rate 2*sin(step/2) rounds to 2, where the
    // recursion grows by 1.8 every sample instead of turning.
    ChordEngine engine;
    engine.setChordType(kChordTon);
    engine.setVolume(kUnitGainVolume);
    engine.setHarmonicLevel(0, 0, 100.0F);
    engine.setVoiceFrequency(0, 22049.0F);
    std::vector<float> out(10000, -7.0F);
    engine.render(10000, out.data(), kRate, 0, 0.0F);
    for (float s : out) {
        ASSERT_EQ(s, 0.0F);
    }
    EXPECT_EQ(engine.oscillators(0).cosState[0][0], kInitialCosState);
    EXPECT_EQ(engine.oscillators(0).sinState[0][0], 0.0F);
}

}  // namespace
