/*
 * Checks the engine's settings and chord arithmetic without rendering a sample. The tuning tests
 * follow one order: choose a chord type, write the root into voice 0, call updateIntervals to
 * write the interval list, then updateChordFrequencies to tune the higher voices from that list.
 * The harmonic and settings tests write through setters and read back through getters, including
 * with indices that name no voice or harmonic. Each test builds its own engine, so no state passes
 * from one case to the next.
 */
#include "chord_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

struct ChordCase {
    int32_t type;
    std::vector<float> frequencies;  // voices 1 up, for a root of 440 Hz
};

class ChordTuning : public testing::TestWithParam<ChordCase> {};

// An interval of s semitones multiplies the root by 2^(s/12). DUR has 4 and 7, so voice 1 becomes
// 440 * 2^(4/12) = 554.365 Hz and voice 2 becomes 440 * 2^(7/12) = 659.255 Hz; MOL has 3 in place
// of 4, which gives 523.251 Hz.
TEST_P(ChordTuning, TunesVoicesFromTheRootByEqualTemperedRatios) {
    ChordEngine engine;
    engine.setChordType(GetParam().type);
    engine.setVoiceFrequency(0, 440.0F);
    engine.updateIntervals();
    engine.updateChordFrequencies();
    const auto& expected = GetParam().frequencies;
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto voice = static_cast<int32_t>(i + 1);
        EXPECT_FLOAT_EQ(engine.voiceFrequency(voice), expected[i]) << "voice " << voice;
    }
    // The expected list leaves out the root, so its length equals the index of the highest voice:
    // 3 for DUR7, 0 for TON.
    EXPECT_EQ(engine.lastVoiceIndex(), static_cast<int32_t>(expected.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Chords, ChordTuning,
    testing::Values(ChordCase{kChordDur, {554.36536F, 659.25531F}},
                    ChordCase{kChordMol, {523.25122F, 659.25531F}},
                    ChordCase{kChordDur7, {554.36536F, 659.25531F, 783.99121F}},
                    ChordCase{kChordDur12, {554.36536F, 659.25531F, 783.99121F, 880.00055F}},
                    ChordCase{kChordTon, {}}));

TEST(ChordModel, OctaveIsTheRoundedRatioNotExactlyTwo) {
    ChordEngine engine;
    engine.setChordType(kChordDur12);
    engine.setVoiceFrequency(0, 440.0F);
    engine.updateIntervals();
    engine.updateChordFrequencies();
    // Floats near 880 are 2^-14 apart, so 880.00055 lies nine steps above 880, and the exact
    // comparisons tell the two apart.
    EXPECT_EQ(engine.voiceFrequency(4), 880.00055F);
    EXPECT_NE(engine.voiceFrequency(4), 880.0F);
}

TEST(ChordModel, FewerVoicesKeepTheDroppedVoicesTuning) {
    ChordEngine engine;
    engine.setChordType(kChordDur12);
    engine.setVoiceFrequency(0, 440.0F);
    engine.updateIntervals();
    engine.updateChordFrequencies();
    engine.setChordType(kChordDur);
    engine.setVoiceFrequency(0, 220.0F);
    engine.updateIntervals();
    engine.updateChordFrequencies();
    EXPECT_EQ(engine.lastVoiceIndex(), 2);
    // Voice 1 follows the new root, 220 * 2^(4/12) = 277.183 Hz, while voices 3 and 4 still hold
    // 10 and 12 semitones over the old 440 Hz.
    EXPECT_FLOAT_EQ(engine.voiceFrequency(1), 277.18268F);
    EXPECT_FLOAT_EQ(engine.voiceFrequency(3), 783.99121F);
    EXPECT_FLOAT_EQ(engine.voiceFrequency(4), 880.00055F);
}

TEST(ChordModel, TonRetunesNothing) {
    ChordEngine engine;
    for (int v = 0; v < kNumVoices; ++v) {
        // 123 Hz marks a voice as not retuned. Voice 0 is overwritten with the root afterwards, so
        // the check starts at voice 1.
        engine.setVoiceFrequency(v, 123.0F);
    }
    engine.setChordType(kChordTon);
    engine.setVoiceFrequency(0, 440.0F);
    engine.updateIntervals();
    engine.updateChordFrequencies();
    for (int v = 1; v < kNumVoices; ++v) {
        EXPECT_EQ(engine.voiceFrequency(v), 123.0F);
    }
}

TEST(ChordModel, MidiVoicesRetuneByTheLastWrittenList) {
    ChordEngine engine;
    engine.setChordType(kChordDur7);
    engine.updateIntervals();
    // updateIntervals is not called after this switch, so the DUR7 list of 4, 7 and 10 stays in
    // force for voices 1 to 3.
    engine.setChordType(kChordMidiVoices);
    engine.setVoiceFrequency(0, 440.0F);
    engine.setVoiceFrequency(4, 1.0F);
    engine.updateChordFrequencies();
    EXPECT_FLOAT_EQ(engine.voiceFrequency(3), 783.99121F);
    EXPECT_EQ(engine.voiceFrequency(4), 1.0F) << "behind the end of the list";

    // Passing through TON writes an empty list. Voice 1 then keeps 554.365 Hz from the 440 Hz root
    // instead of moving to 277.183 Hz for 220 Hz.
    engine.setChordType(kChordTon);
    engine.updateIntervals();
    engine.setChordType(kChordMidiVoices);
    engine.setVoiceFrequency(0, 220.0F);
    engine.updateChordFrequencies();
    EXPECT_FLOAT_EQ(engine.voiceFrequency(1), 554.36536F) << "empty list retunes no voice";
}

TEST(ChordModel, UnknownChordTypeSoundsTheRootAlone) {
    ChordEngine engine;
    engine.setChordType(9);
    engine.updateIntervals();
    // -1 marks the end of the interval list, so here the list ends before its first entry.
    EXPECT_EQ(engine.interval(0), -1);
    EXPECT_EQ(engine.lastVoiceIndex(), 0);
}

struct HarmonicCase {
    float selection;
    std::vector<int> voicesChanged;
};

class HarmonicSelection : public testing::TestWithParam<HarmonicCase> {};

// A selection of exactly 0 reaches all voices; above that it counts voices from 1, so 2 reaches
// voice 1 and 5 reaches voice 4. Harmonic index 2 is the one written, and the other indices must
// stay at a new engine's 0.
TEST_P(HarmonicSelection, ReachesTheSelectedVoices) {
    ChordEngine engine;
    engine.setHarmonic(2, 50.0F, GetParam().selection);
    for (int v = 0; v < kNumVoices; ++v) {
        const bool changed =
            std::find(GetParam().voicesChanged.begin(), GetParam().voicesChanged.end(), v) !=
            GetParam().voicesChanged.end();
        EXPECT_EQ(engine.harmonicLevel(v, 2), changed ? 50.0F : 0.0F) << "voice " << v;
        for (int h : {0, 1, 3, 4}) {
            EXPECT_EQ(engine.harmonicLevel(v, h), 0.0F);
        }
    }
}

// 0.5 must not be taken for the 0 that means all voices. 1e30 does not fit an int32_t, and C++
// leaves such a float-to-integer conversion undefined.
INSTANTIATE_TEST_SUITE_P(Selections, HarmonicSelection,
                         testing::Values(HarmonicCase{0.0F, {0, 1, 2, 3, 4}},
                                         HarmonicCase{2.0F, {1}}, HarmonicCase{0.5F, {0}},
                                         HarmonicCase{5.0F, {4}},
                                         // names no voice: nothing changes
                                         HarmonicCase{6.0F, {}}, HarmonicCase{-0.5F, {}},
                                         HarmonicCase{1e30F, {}}));

TEST(HarmonicIndex, IsTheHarmonicNumberLessOne) {
    ChordEngine engine;
    for (int h = 0; h < kNumHarmonics; ++h) {
        // Selection 0 writes each level to all voices, so index 0, the fundamental, holds 10 and
        // index 4, the 5th harmonic, holds 50.
        engine.setHarmonic(h, 10.0F * static_cast<float>(h + 1), 0.0F);
    }
    for (int v = 0; v < kNumVoices; ++v) {
        for (int h = 0; h < kNumHarmonics; ++h) {
            EXPECT_EQ(engine.harmonicLevel(v, h), 10.0F * static_cast<float>(h + 1))
                << "voice " << v << " harmonic " << h + 1;
        }
    }
}

// Every per-voice setting at a value of its own, so that one landing in the
// wrong place shows.
float frequencyOf(int voice) { return 100.0F + static_cast<float>(voice); }
// Multiples of 0.125 are exact in binary, so the velocities can be compared with EXPECT_EQ.
float velocityOf(int voice) { return 0.125F * static_cast<float>(voice + 1); }
// Swapped indices give different numbers: voice 2 with harmonic 3 gives 24, voice 3 with harmonic
// 2 gives 33.
float levelOf(int voice, int harmonic) { return static_cast<float>(10 * voice + harmonic + 1); }

ChordEngine engineWithDistinctSettings() {
    ChordEngine engine;
    for (int v = 0; v < kNumVoices; ++v) {
        engine.setVoiceFrequency(v, frequencyOf(v));
        engine.setVelocity(v, velocityOf(v));
        for (int h = 0; h < kNumHarmonics; ++h) {
            engine.setHarmonicLevel(v, h, levelOf(v, h));
        }
    }
    return engine;
}

void expectDistinctSettings(const ChordEngine& engine) {
    for (int v = 0; v < kNumVoices; ++v) {
        EXPECT_EQ(engine.voiceFrequency(v), frequencyOf(v)) << "voice " << v;
        EXPECT_EQ(engine.velocity(v), velocityOf(v)) << "voice " << v;
        for (int h = 0; h < kNumHarmonics; ++h) {
            EXPECT_EQ(engine.harmonicLevel(v, h), levelOf(v, h))
                << "voice " << v << " harmonic " << h;
        }
    }
}

TEST(Settings, EachVoiceAndHarmonicKeepsItsOwnValue) {
    expectDistinctSettings(engineWithDistinctSettings());
    ChordEngine engine;
    for (const int32_t type : {int32_t{kChordDur7}, 9, -1, std::numeric_limits<int32_t>::min()}) {
        engine.setChordType(type);
        EXPECT_EQ(engine.chordType(), type);
    }
}

TEST(Settings, IndicesOutOfRangeChangeNothingAndReadZero) {
    constexpr int32_t kOutside[] = {-1, kNumVoices, std::numeric_limits<int32_t>::min(),
                                    std::numeric_limits<int32_t>::max()};
    // kNumVoices stands in kOutside as the first index past the end, which holds for harmonics too
    // only while both counts are equal.
    static_assert(kNumVoices == kNumHarmonics, "one list serves voices and harmonics");
    ChordEngine engine = engineWithDistinctSettings();
    engine.setChordType(kChordDur7);
    engine.updateIntervals();
    for (const int32_t bad : kOutside) {
        engine.setVoiceFrequency(bad, 777.0F);
        engine.setVelocity(bad, 0.75F);
        engine.setHarmonicLevel(bad, 0, 77.0F);
        engine.setHarmonicLevel(0, bad, 77.0F);
        // Selections 0 and 1 try the bad harmonic index both for all voices and for a single one.
        engine.setHarmonic(bad, 77.0F, 0.0F);
        engine.setHarmonic(bad, 77.0F, 1.0F);
        EXPECT_EQ(engine.voiceFrequency(bad), 0.0F) << bad;
        EXPECT_EQ(engine.velocity(bad), 0.0F) << bad;
        EXPECT_EQ(engine.harmonicLevel(bad, 0), 0.0F) << bad;
        EXPECT_EQ(engine.harmonicLevel(0, bad), 0.0F) << bad;
        EXPECT_EQ(engine.interval(bad), 0) << bad;
    }
    // Rereading the whole table shows a stray write wherever it landed. The frequencies still
    // match because updateIntervals ran without updateChordFrequencies, which would have retuned
    // voices 1 to 3.
    expectDistinctSettings(engine);
    const int32_t dur7[] = {4, 7, 10, -1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(engine.interval(i), dur7[i]) << "interval " << i;
    }
}

TEST(Volume, GainIsTheBaseTwoLogarithmOfTheLevel) {
    ChordEngine engine;
    engine.setVolume(1.5F);
    EXPECT_FLOAT_EQ(engine.gain(), 0.5849624F);
    engine.setVolume(2.0F);
    EXPECT_EQ(engine.gain(), 1.0F);
    engine.setVolume(1.001F);
    // Rounding 1.001 to a float can shift its logarithm by up to about 8.6e-8, hence an absolute
    // tolerance instead of one counted in float steps of the tiny result.
    EXPECT_NEAR(engine.gain(), 0.0014420F, 1e-7);
}

}  // namespace
