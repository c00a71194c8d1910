#include "chord_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct ChordCase {
    int32_t type;
    std::vector<float> frequencies;  // voices 1 up, for a root of 440 Hz
};

class ChordTuning : public testing::TestWithParam<ChordCase> {};

TEST_P(ChordTuning, TunesVoicesFromTheRootByEqualTemperedRatios) {
    CChordEngine engine;
    engine.chordType = GetParam().type;
    engine.voices[0].frequency = 440.0F;
    engine.updateIntervals();
    engine.updateChordFrequencies();
    const auto& expected = GetParam().frequencies;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_FLOAT_EQ(engine.voices[i + 1].frequency, expected[i]) << "voice " << i + 1;
    }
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
    CChordEngine engine;
    engine.chordType = kChordDur12;
    engine.voices[0].frequency = 440.0F;
    engine.updateIntervals();
    engine.updateChordFrequencies();
    EXPECT_EQ(engine.voices[4].frequency, 880.00055F);
    EXPECT_NE(engine.voices[4].frequency, 880.0F);
}

TEST(ChordModel, FewerVoicesKeepTheDroppedVoicesTuning) {
    CChordEngine engine;
    engine.chordType = kChordDur12;
    engine.voices[0].frequency = 440.0F;
    engine.updateIntervals();
    engine.updateChordFrequencies();
    engine.chordType = kChordDur;
    engine.voices[0].frequency = 220.0F;
    engine.updateIntervals();
    engine.updateChordFrequencies();
    EXPECT_EQ(engine.lastVoiceIndex(), 2);
    EXPECT_FLOAT_EQ(engine.voices[1].frequency, 277.18268F);
    EXPECT_FLOAT_EQ(engine.voices[3].frequency, 783.99121F);
    EXPECT_FLOAT_EQ(engine.voices[4].frequency, 880.00055F);
}

TEST(ChordModel, TonRetunesNothing) {
    CChordEngine engine;
    for (auto& voice : engine.voices) {
        voice.frequency = 123.0F;
    }
    engine.chordType = kChordTon;
    engine.voices[0].frequency = 440.0F;
    engine.updateIntervals();
    engine.updateChordFrequencies();
    for (int v = 1; v < kNumVoices; ++v) {
        EXPECT_EQ(engine.voices[v].frequency, 123.0F);
    }
}

TEST(ChordModel, MidiVoicesRetuneByTheLastWrittenList) {
    CChordEngine engine;
    engine.chordType = kChordDur7;
    engine.updateIntervals();
    engine.chordType = kChordMidiVoices;
    engine.voices[0].frequency = 440.0F;
    engine.voices[4].frequency = 1.0F;
    engine.updateChordFrequencies();
    EXPECT_FLOAT_EQ(engine.voices[3].frequency, 783.99121F);
    EXPECT_EQ(engine.voices[4].frequency, 1.0F) << "behind the end of the list";

    engine.chordType = kChordTon;
    engine.updateIntervals();
    engine.chordType = kChordMidiVoices;
    engine.voices[0].frequency = 220.0F;
    engine.updateChordFrequencies();
    EXPECT_FLOAT_EQ(engine.voices[1].frequency, 554.36536F) << "empty list retunes no voice";
}

TEST(ChordModel, UnknownChordTypeSoundsTheRootAlone) {
    CChordEngine engine;
    engine.chordType = 9;
    engine.updateIntervals();
    EXPECT_EQ(engine.intervals[0], -1);
    EXPECT_EQ(engine.lastVoiceIndex(), 0);
}

struct HarmonicCase {
    float selection;
    std::vector<int> voicesChanged;
};

class HarmonicSelection : public testing::TestWithParam<HarmonicCase> {};

TEST_P(HarmonicSelection, ReachesTheSelectedVoices) {
    CChordEngine engine;
    engine.setHarmonic(4, 50.0F, GetParam().selection);
    for (int v = 0; v < kNumVoices; ++v) {
        const bool changed = std::find(GetParam().voicesChanged.begin(), GetParam().voicesChanged.end(),
                                       v) != GetParam().voicesChanged.end();
        EXPECT_EQ(engine.voices[v].harmonics[2], changed ? 50.0F : 0.0F) << "voice " << v;
        for (int h : {0, 1, 3, 4}) {
            EXPECT_EQ(engine.voices[v].harmonics[h], 0.0F);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Selections, HarmonicSelection,
                         testing::Values(HarmonicCase{0.0F, {0, 1, 2, 3, 4}}, HarmonicCase{2.0F, {1}},
                                         HarmonicCase{0.5F, {0}}, HarmonicCase{5.0F, {4}},
                                         // names no voice: nothing changes
                                         HarmonicCase{6.0F, {}}, HarmonicCase{-0.5F, {}},
                                         HarmonicCase{1e30F, {}}));

TEST(Volume, GainIsTheBaseTwoLogarithmOfTheLevel) {
    CChordEngine engine;
    engine.setVolume(1.5F);
    EXPECT_FLOAT_EQ(engine.gain, 0.5849624F);
    engine.setVolume(2.0F);
    EXPECT_EQ(engine.gain, 1.0F);
    engine.setVolume(1.001F);
    EXPECT_NEAR(engine.gain, 0.0014420F, 1e-7);
}

}  // namespace
