#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "instrument_fixture.h"

namespace {

using DispatchTest = InstrumentTest;

TEST_F(DispatchTest, ConstructionPlaysDurOn440SilentlyAndReportsTheFiveLevels) {
    EXPECT_EQ(engine().chordType(), kChordDur);
    EXPECT_EQ(engine().voiceFrequency(0), 440.0F);
    EXPECT_FLOAT_EQ(engine().voiceFrequency(1), 554.36536F);
    EXPECT_FLOAT_EQ(engine().voiceFrequency(2), 659.25531F);
    EXPECT_FLOAT_EQ(engine().gain(), 0.5849624F);
    const std::vector<Report> reported = automations();
    ASSERT_EQ(reported.size(), 5U);
    for (int h = 0; h < 5; ++h) {
        EXPECT_EQ(reported[h].index, kParamHarm1 + h);
        EXPECT_EQ(reported[h].value, 0.0F);
    }
    EXPECT_TRUE(changes().empty());
}

TEST_F(DispatchTest, TheSameValueTwiceIsTakenOnce) {
    instrument.setParameter(kParamHarm3, 0.4F);
    instrument.setParameter(kParamHarm3, 0.4F);
    instrument.setParameter(kParamHarm3, 0.400005F);
    ASSERT_EQ(changes().size(), 1U);
    EXPECT_EQ(changes()[0].index, kParamHarm3);
    EXPECT_EQ(engine().harmonicLevel(4, 2), 40.0F);
}

TEST_F(DispatchTest, RestoringAValueWhoseNormalizedFormIsZeroIsObeyed) {
    instrument.setParameter(kParamNote, 0.0F);
    EXPECT_EQ(instrument.paramValue(kParamNote), 130.5F);
    EXPECT_EQ(engine().voiceFrequency(0), 130.5F);
    instrument.setParameter(kParamVolume, 0.0F);
    EXPECT_EQ(instrument.paramValue(kParamVolume), 0.001F);
}

TEST_F(DispatchTest, VolumeSetsTheGain) {
    instrument.setParameter(kParamVolume, 1.0F);
    EXPECT_EQ(instrument.paramValue(kParamVolume), 1.0F);
    EXPECT_EQ(engine().gain(), 1.0F);
    instrument.setParameter(kParamVolume, 0.5F);
    EXPECT_FLOAT_EQ(instrument.paramValue(kParamVolume), 0.5005F);
    EXPECT_FLOAT_EQ(engine().gain(), static_cast<float>(std::log2(1.5005)));
}

TEST_F(DispatchTest, ChordMenuValues) {
    instrument.setParameter(kParamChords, 2.0F);
    EXPECT_EQ(engine().chordType(), kChordTon);
    instrument.setParameter(kParamChords, 4.0F);
    EXPECT_EQ(engine().chordType(), kChordDur12);
    instrument.setParameter(kParamNote, 1.0F);
    instrument.setParameter(kParamChords, 2.5F);
    EXPECT_EQ(engine().chordType(), kChordDur12) << "not a menu entry";
    EXPECT_FLOAT_EQ(engine().voiceFrequency(4), 2096.0012F) << "still re-derived";
}

TEST_F(DispatchTest, ChordChangesWaitWhileMidiIsOn) {
    instrument.setParameter(kParamMidi, 1.0F);
    instrument.setParameter(kParamChords, 3.0F);
    EXPECT_EQ(instrument.paramValue(kParamChords), 3.0F);
    EXPECT_EQ(engine().chordType(), kChordMidiVoices);
    instrument.setParameter(kParamMidi, 0.0F);
    EXPECT_EQ(engine().chordType(), kChordDur7) << "switching MIDI off restores the chord";
    EXPECT_FLOAT_EQ(engine().voiceFrequency(3), 783.99121F);
}

TEST_F(DispatchTest, MidiSwitchesOnlyAtExactlyOne) {
    instrument.setParameter(kParamMidi, 0.7F);
    EXPECT_EQ(instrument.paramValue(kParamMidi), 1.0F);
    EXPECT_EQ(engine().chordType(), kChordDur);
}

TEST_F(DispatchTest, SwitchingMidiOnResetsTheSelectionAndReportsIt) {
    instrument.setParameter(kParamSelect, 2.0F);
    forget();
    instrument.setParameter(kParamMidi, 1.0F);
    EXPECT_EQ(engine().chordType(), kChordMidiVoices);
    EXPECT_EQ(instrument.paramValue(kParamSelect), 0.0F);
    const std::vector<Report> reported = automations();
    ASSERT_EQ(reported.size(), 6U) << "five levels, then the selection";
    EXPECT_EQ(reported.back().index, kParamSelect);
    // The view hears of the levels and the selection before MIDI itself.
    ASSERT_EQ(changes().size(), 2U);  // the levels did not move
    EXPECT_EQ(changes()[0].index, kParamSelect);
    EXPECT_EQ(changes()[1].index, kParamMidi);
}

TEST_F(DispatchTest, SelectingAVoiceShowsItsLevels) {
    instrument.setParameter(kParamSelect, 3.0F);
    instrument.setParameter(kParamHarm1, 0.3F);
    instrument.setParameter(kParamHarm4, 0.9F);
    EXPECT_FLOAT_EQ(engine().harmonicLevel(2, 0), 30.0F);
    EXPECT_EQ(engine().harmonicLevel(0, 0), 0.0F);

    instrument.setParameter(kParamSelect, 1.0F);
    EXPECT_EQ(instrument.paramValue(kParamHarm1), 0.0F) << "voice 0 has no level";
    forget();
    instrument.setParameter(kParamSelect, 3.0F);
    const std::vector<Report> reported = automations();
    ASSERT_EQ(reported.size(), 5U);
    EXPECT_FLOAT_EQ(reported[0].value, 0.3F);
    EXPECT_FLOAT_EQ(reported[3].value, 0.9F);
    EXPECT_FLOAT_EQ(instrument.getParameter(kParamHarm4), 0.9F);
}

TEST_F(DispatchTest, AllTheSameCopiesVoiceZerosLevels) {
    instrument.setParameter(kParamSelect, 1.0F);
    instrument.setParameter(kParamHarm2, 0.6F);
    instrument.setParameter(kParamSelect, 4.0F);
    instrument.setParameter(kParamHarm5, 0.2F);
    instrument.setParameter(kParamSelect, 0.0F);
    for (int v = 0; v < kNumVoices; ++v) {
        EXPECT_FLOAT_EQ(engine().harmonicLevel(v, 1), 60.0F);
        EXPECT_EQ(engine().harmonicLevel(v, 4), 0.0F);
    }
}

TEST_F(DispatchTest, NoteRetunesVoiceZeroAlsoInMidiMode) {
    instrument.setParameter(kParamMidi, 1.0F);
    instrument.setParameter(kParamNote, 1.0F);
    EXPECT_EQ(engine().voiceFrequency(0), 1048.0F);
}

TEST_F(DispatchTest, RefusedValuesChangeNothing) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        int32_t index;
        float value;
    };
    for (Case c : {Case{-1, 0.5F}, Case{kNumParams, 0.5F}, Case{kParamNote, NAN},
                   Case{kParamNote, inf}, Case{kParamNote, 1e38F}, Case{kParamHarm1, -inf},
                   // a level + 1 that is not above 0 would make the gain NaN or -inf
                   Case{kParamVolume, -1.01F}, Case{kParamVolume, -5.0F}}) {
        instrument.setParameter(c.index, c.value);
    }
    EXPECT_TRUE(changes().empty());
    EXPECT_EQ(instrument.paramValue(kParamNote), 440.0F);
    EXPECT_EQ(instrument.paramValue(kParamVolume), 0.5F);
    EXPECT_FLOAT_EQ(engine().gain(), 0.5849624F);
    EXPECT_EQ(engine().harmonicLevel(0, 0), 0.0F);
}

TEST_F(DispatchTest, ASelectionThatNamesNoVoiceReportsNothing) {
    forget();
    instrument.setParameter(kParamSelect, 7.0F);
    EXPECT_TRUE(automations().empty());
    instrument.setParameter(kParamHarm1, 0.5F);
    for (int v = 0; v < kNumVoices; ++v) {
        EXPECT_EQ(engine().harmonicLevel(v, 0), 0.0F);
    }
}

}  // namespace

TEST_F(DispatchTest, ARestoredStateReachesTheEditorAndKeepsTheVoicesLevels) {
    Instrument other;
    other.setParameter(kParamSelect, 2.0F);
    other.setParameter(kParamHarm2, 0.7F);
    other.setParameter(kParamSelect, 4.0F);
    const std::span<const uint8_t> saved = other.saveState();
    std::vector<uint8_t> bytes(saved.begin(), saved.end());
    forget();

    ASSERT_TRUE(instrument.restoreState(bytes));
    ASSERT_EQ(changes().size(), static_cast<size_t>(kNumParams));
    for (const Report& change : changes()) {
        EXPECT_EQ(change.value, other.captureState().normalized[change.index]);
    }
    EXPECT_FLOAT_EQ(engine().harmonicLevel(1, 1), 70.0F)
        << "voice Second, set before the selection moved";
    EXPECT_EQ(engine().harmonicLevel(3, 1), 0.0F);
    EXPECT_EQ(instrument.paramValue(kParamSelect), 4.0F);
}
