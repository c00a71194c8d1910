#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "chord_engine.h"
#include "signal_measure.h"

namespace {

constexpr double kRate = 44100.0;

// The volume level whose gain is exactly 1.
constexpr float kUnitGainVolume = 2.0F;

// A fresh engine playing one voice, as the effect sets it up for "TON".
ChordEngine toneEngine(float hz, std::vector<float> levels, float volume = kUnitGainVolume) {
    ChordEngine engine;
    engine.setChordType(kChordTon);
    engine.setVoiceFrequency(0, hz);
    for (size_t h = 0; h < levels.size(); ++h) {
        engine.setHarmonicLevel(0, static_cast<int32_t>(h), levels[h]);
    }
    engine.setVolume(volume);
    return engine;
}

std::vector<float> render(ChordEngine& engine, int frames, int channel = 0, float midi = 0.0F,
                          double rate = kRate) {
    std::vector<float> out(static_cast<size_t>(frames), -7.0F);
    engine.render(frames, out.data(), rate, channel, midi);
    return out;
}

TEST(Render, SilentWhileEveryLevelIsZero) {
    ChordEngine engine = toneEngine(440.0F, {});
    engine.setChordType(kChordDur12);
    for (float s : render(engine, 512)) {
        ASSERT_EQ(s, 0.0F);
    }
    EXPECT_FALSE(engine.peaked());
}

TEST(Render, FirstSamplesFollowTheRoundingRules) {
    ChordEngine one = toneEngine(440.0F, {100});
    EXPECT_EQ(render(one, 1)[0], 0.35999998F);
    EXPECT_FALSE(one.peaked());

    ChordEngine five = toneEngine(440.0F, {100, 100, 100, 100, 100});
    EXPECT_EQ(render(five, 1)[0], 1.79999995F);
    EXPECT_TRUE(five.peaked());
}

TEST(Render, FixedScenarioMatchesTheRecursionSampleForSample) {
    // Harmonic 2 alone at 300 Hz, gain about 0.5: the recursion written out
    // by hand.
    ChordEngine engine = toneEngine(300.0F, {0, 80}, std::numbers::sqrt2_v<float>);
    const double gain = engine.gain();
    ASSERT_NEAR(gain, 0.5, 1e-6);
    const std::vector<float> out = render(engine, 64);
    const auto omega = static_cast<float>(2.0 * M_PI * 300.0 / kRate);
    const double eps = static_cast<float>(2.0 * std::sin(2.0 * omega / 2.0));
    float c = 0.9F;
    float s = 0.0F;
    for (int n = 0; n < 64; ++n) {
        c = static_cast<float>(c - s * eps);
        s = static_cast<float>(s + c * eps);
        const auto expected = static_cast<float>(0.0 + 80.0 / 250.0 * c * gain);
        ASSERT_EQ(out[n], expected) << "sample " << n;
    }
}

struct PitchCase {
    float hz;
    int harmonic;
    double rate;
};

class TruePitch : public testing::TestWithParam<PitchCase> {};

TEST_P(TruePitch, HarmonicSoundsAtExactlyItsMultipleAtAnyRate) {
    const PitchCase p = GetParam();
    std::vector<float> levels(5, 0.0F);
    levels[p.harmonic - 1] = 100.0F;
    ChordEngine engine = toneEngine(p.hz, levels);
    const std::vector<float> out = render(engine, static_cast<int>(p.rate), 0, 0.0F, p.rate);
    const double expected = static_cast<double>(p.hz) * p.harmonic;
    EXPECT_NEAR(zeroCrossingFrequency(out, p.rate), expected, expected * 2e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Pitches, TruePitch,
    testing::Values(PitchCase{440.0F, 1, 44100.0}, PitchCase{440.0F, 5, 44100.0},
                    PitchCase{1048.0F, 5, 44100.0}, PitchCase{440.0F, 1, 96000.0},
                    PitchCase{440.0F, 3, 22050.0}, PitchCase{261.6F, 2, 48000.0}));

TEST(Render, PartialAtOrAboveHalfTheRateIsSilentAndKeepsItsState) {
    // 5 x 4500 Hz lies above 22050 Hz; harmonic 1 still sounds.
    ChordEngine engine = toneEngine(4500.0F, {0, 0, 0, 0, 100});
    const std::vector<float> out = render(engine, 256);
    for (float s : out) {
        ASSERT_EQ(s, 0.0F);
    }
    EXPECT_EQ(engine.oscillators(0).cosState[4][0], 0.9F);
    EXPECT_EQ(engine.oscillators(0).sinState[4][0], 0.0F);

    engine.setHarmonicLevel(0, 0, 100.0F);
    EXPECT_GT(peakMagnitude(render(engine, 256)), 0.3F);
}

TEST(Render, ZeroFrequencyGivesASteadyOffset) {
    ChordEngine engine = toneEngine(0.0F, {50});
    for (float s : render(engine, 32)) {
        ASSERT_EQ(s, static_cast<float>(50.0 / 250.0 * 0.9F * 1.0));
    }
}

TEST(Render, TonAdvancesOnlyVoiceZero) {
    ChordEngine engine = toneEngine(440.0F, {100, 100, 100, 100, 100});
    for (int v = 1; v < kNumVoices; ++v) {
        engine.setVoiceFrequency(v, 500.0F);
        engine.setHarmonicLevel(v, 0, 100.0F);
    }
    render(engine, 100);
    EXPECT_NE(engine.oscillators(0).sinState[0][0], 0.0F);
    for (int v = 1; v < kNumVoices; ++v) {
        EXPECT_EQ(engine.oscillators(v).sinState[0][0], 0.0F);
    }
}

TEST(Render, MidiModeUsesVoiceZeroLevelsWeightedByVelocity) {
    ChordEngine engine;
    engine.setChordType(kChordMidiVoices);
    engine.setVolume(kUnitGainVolume);
    engine.setHarmonicLevel(0, 0, 100.0F);
    engine.setVoiceFrequency(2, 440.0F);
    engine.setVelocity(2, 0.5F);  // voice 2 has no levels of its own
    const std::vector<float> out = render(engine, 1, 0, 1.0F);
    EXPECT_EQ(out[0], static_cast<float>(100.0 / 250.0 * 0.9F * 0.5 * 1.0));

    ChordEngine silent;
    silent.setChordType(kChordMidiVoices);
    silent.setVolume(kUnitGainVolume);
    silent.setHarmonicLevel(0, 0, 100.0F);
    for (float s : render(silent, 16, 0, 1.0F)) {
        ASSERT_EQ(s, 0.0F) << "velocity 0 adds nothing";
    }
}

TEST(Render, OnlyAMidiSwitchOfExactlyOneMeansMidiMode) {
    for (float notMidi : {0.999F, 2.0F, NAN}) {
        ChordEngine engine = toneEngine(440.0F, {100});
        EXPECT_EQ(render(engine, 1, 0, notMidi)[0], 0.35999998F) << notMidi;
    }
}

TEST(Render, FullScaleSetsPeakedUntilTheCallerClearsIt) {
    // A still oscillator (0 Hz) whose cosine state gives the sample directly.
    struct Case {
        float state;
        bool peaks;
    };
    for (Case c : {Case{1.0F, true}, Case{-1.0F, true}, Case{0.99999994F, false}}) {
        ChordEngine engine = toneEngine(0.0F, {250});
        engine.oscillators(0).cosState[0][0] = c.state;
        EXPECT_EQ(render(engine, 1)[0], c.state);
        EXPECT_EQ(engine.peaked(), c.peaks) << c.state;
    }

    ChordEngine loud = toneEngine(440.0F, {100, 100, 100, 100, 100});
    render(loud, 4);
    for (int h = 0; h < kNumHarmonics; ++h) {
        loud.setHarmonicLevel(0, h, 0.0F);
    }
    render(loud, 4);
    EXPECT_TRUE(loud.peaked());
    loud.clearPeak();
    EXPECT_FALSE(loud.peaked());
    render(loud, 4);
    EXPECT_FALSE(loud.peaked()) << "a quiet block after clearing reports nothing";
    loud.setHarmonicLevel(0, 0, 1000.0F);
    render(loud, 4);
    EXPECT_TRUE(loud.peaked()) << "set again by the next peak";
}

TEST(Render, ChannelsKeepSeparateStates) {
    ChordEngine engine = toneEngine(440.0F, {100, 50});
    const std::vector<float> first = render(engine, 300, 0);
    const std::vector<float> again = render(engine, 300, 0);
    const std::vector<float> right = render(engine, 300, 1);
    EXPECT_EQ(right, first) << "channel 1 starts where channel 0 started";
    EXPECT_NE(again, first) << "channel 0 went on";
}

TEST(Render, ChannelOneWithOtherStatesRendersItsOwn) {
    // Channel 1 may take over channel 0's run only when it starts from the
    // same states; here, after a stereo block, one of its oscillators is
    // moved. Its block must be what it renders on its own.
    // (An engine that has rendered keeps pointers to its own voices, so
    // each is set up in place rather than copied.)
    const auto playOnce = [](ChordEngine& engine) {
        render(engine, 64, 0);
        render(engine, 64, 1);
        engine.oscillators(0).cosState[1][1] *= 0.5F;
    };
    ChordEngine alone = toneEngine(440.0F, {100, 50});
    playOnce(alone);
    const std::vector<float> expected = render(alone, 256, 1);

    ChordEngine stereo = toneEngine(440.0F, {100, 50});
    playOnce(stereo);
    const std::vector<float> left = render(stereo, 256, 0);
    const std::vector<float> right = render(stereo, 256, 1);
    EXPECT_EQ(right, expected);
    EXPECT_NE(right, left);
    EXPECT_EQ(stereo.oscillators(0).cosState[1][1], alone.oscillators(0).cosState[1][1]);
}

TEST(Render, NothingHappensForEmptyBlocks) {
    ChordEngine engine = toneEngine(440.0F, {100, 100, 100, 100, 100});
    for (int frames : {0, -1, -4096}) {
        std::vector<float> out(4, 3.0F);
        engine.render(frames, out.data(), kRate, 0, 0.0F);
        EXPECT_EQ(out, std::vector<float>(4, 3.0F));
    }
    EXPECT_FALSE(engine.peaked());
    EXPECT_EQ(engine.oscillators(0).cosState[0][0], 0.9F);
}

TEST(Render, BlockPartitionDoesNotChangeTheOutput) {
    ChordEngine whole = toneEngine(523.0F, {100, 30, 60, 10, 80});
    whole.setChordType(kChordDur12);
    ChordEngine pieces = whole;
    const std::vector<float> expected = render(whole, 5000);
    std::vector<float> got;
    for (int frames : {1, 7, 64, 999, 3, 2000, 1926}) {
        const std::vector<float> part = render(pieces, frames);
        got.insert(got.end(), part.begin(), part.end());
    }
    EXPECT_EQ(got, expected);
}

}  // namespace

// A host (or a front end that starts a block at an event's frame) may hand an
// output that is not 8-byte aligned; every kernel writes it as floats, which
// the sanitized build checks, and the samples are those of an aligned render.
TEST(Render, AnOutputAtAnOddFloatGetsTheSameSamples) {
    ChordEngine aligned = toneEngine(440.0F, {100.0F, 50.0F, 25.0F, 10.0F, 5.0F});
    ChordEngine offset = toneEngine(440.0F, {100.0F, 50.0F, 25.0F, 10.0F, 5.0F});
    const std::vector<float> expected = render(aligned, 301);
    std::vector<float> buffer(302, -7.0F);
    offset.render(301, buffer.data() + 1, kRate, 0, 0.0F);
    EXPECT_EQ(buffer[0], -7.0F);
    EXPECT_EQ(std::vector<float>(buffer.begin() + 1, buffer.end()), expected);
}
