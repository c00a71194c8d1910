#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "effect_fixture.h"

namespace {

using DispatchTest = EffectTest;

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
    EXPECT_TRUE(editor->changes.empty());
}

TEST_F(DispatchTest, TheSameValueTwiceIsTakenOnce) {
    effect->setParameter(kParamHarm3, 0.4F);
    effect->setParameter(kParamHarm3, 0.4F);
    effect->setParameter(kParamHarm3, 0.400005F);
    ASSERT_EQ(editor->changes.size(), 1U);
    EXPECT_EQ(editor->changes[0].index, kParamHarm3);
    EXPECT_EQ(engine().harmonicLevel(4, 2), 40.0F);
}

TEST_F(DispatchTest, RestoringAValueWhoseNormalizedFormIsZeroIsObeyed) {
    effect->setParameter(kParamNote, 0.0F);
    EXPECT_EQ(effect->paramValue(kParamNote), 130.5F);
    EXPECT_EQ(engine().voiceFrequency(0), 130.5F);
    effect->setParameter(kParamVolume, 0.0F);
    EXPECT_EQ(effect->paramValue(kParamVolume), 0.001F);
}

TEST_F(DispatchTest, VolumeSetsTheGain) {
    effect->setParameter(kParamVolume, 1.0F);
    EXPECT_EQ(effect->paramValue(kParamVolume), 1.0F);
    EXPECT_EQ(engine().gain(), 1.0F);
    effect->setParameter(kParamVolume, 0.5F);
    EXPECT_FLOAT_EQ(effect->paramValue(kParamVolume), 0.5005F);
    EXPECT_FLOAT_EQ(engine().gain(), static_cast<float>(std::log2(1.5005)));
}

TEST_F(DispatchTest, ChordMenuValues) {
    effect->setParameter(kParamChords, 2.0F);
    EXPECT_EQ(engine().chordType(), kChordTon);
    effect->setParameter(kParamChords, 4.0F);
    EXPECT_EQ(engine().chordType(), kChordDur12);
    effect->setParameter(kParamNote, 1.0F);
    effect->setParameter(kParamChords, 2.5F);
    EXPECT_EQ(engine().chordType(), kChordDur12) << "not a menu entry";
    EXPECT_FLOAT_EQ(engine().voiceFrequency(4), 2096.0012F) << "still re-derived";
}

TEST_F(DispatchTest, ChordChangesWaitWhileMidiIsOn) {
    effect->setParameter(kParamMidi, 1.0F);
    effect->setParameter(kParamChords, 3.0F);
    EXPECT_EQ(effect->paramValue(kParamChords), 3.0F);
    EXPECT_EQ(engine().chordType(), kChordMidiVoices);
    effect->setParameter(kParamMidi, 0.0F);
    EXPECT_EQ(engine().chordType(), kChordDur7) << "switching MIDI off restores the chord";
    EXPECT_FLOAT_EQ(engine().voiceFrequency(3), 783.99121F);
}

TEST_F(DispatchTest, MidiSwitchesOnlyAtExactlyOne) {
    effect->setParameter(kParamMidi, 0.7F);
    EXPECT_EQ(effect->paramValue(kParamMidi), 1.0F);
    EXPECT_EQ(engine().chordType(), kChordDur);
}

TEST_F(DispatchTest, SwitchingMidiOnResetsTheSelectionAndReportsIt) {
    effect->setParameter(kParamSelect, 2.0F);
    forget();
    effect->setParameter(kParamMidi, 1.0F);
    EXPECT_EQ(engine().chordType(), kChordMidiVoices);
    EXPECT_EQ(effect->paramValue(kParamSelect), 0.0F);
    const std::vector<Report> reported = automations();
    ASSERT_EQ(reported.size(), 6U) << "five levels, then the selection";
    EXPECT_EQ(reported.back().index, kParamSelect);
    // The editor hears of the levels and the selection before MIDI itself.
    ASSERT_EQ(editor->changes.size(), 2U);  // the levels did not move
    EXPECT_EQ(editor->changes[0].index, kParamSelect);
    EXPECT_EQ(editor->changes[1].index, kParamMidi);
}

TEST_F(DispatchTest, SelectingAVoiceShowsItsLevels) {
    effect->setParameter(kParamSelect, 3.0F);
    effect->setParameter(kParamHarm1, 0.3F);
    effect->setParameter(kParamHarm4, 0.9F);
    EXPECT_FLOAT_EQ(engine().harmonicLevel(2, 0), 30.0F);
    EXPECT_EQ(engine().harmonicLevel(0, 0), 0.0F);

    effect->setParameter(kParamSelect, 1.0F);
    EXPECT_EQ(effect->paramValue(kParamHarm1), 0.0F) << "voice 0 has no level";
    forget();
    effect->setParameter(kParamSelect, 3.0F);
    const std::vector<Report> reported = automations();
    ASSERT_EQ(reported.size(), 5U);
    EXPECT_FLOAT_EQ(reported[0].value, 0.3F);
    EXPECT_FLOAT_EQ(reported[3].value, 0.9F);
    EXPECT_FLOAT_EQ(effect->getParameter(kParamHarm4), 0.9F);
}

TEST_F(DispatchTest, AllTheSameCopiesVoiceZerosLevels) {
    effect->setParameter(kParamSelect, 1.0F);
    effect->setParameter(kParamHarm2, 0.6F);
    effect->setParameter(kParamSelect, 4.0F);
    effect->setParameter(kParamHarm5, 0.2F);
    effect->setParameter(kParamSelect, 0.0F);
    for (int v = 0; v < kNumVoices; ++v) {
        EXPECT_FLOAT_EQ(engine().harmonicLevel(v, 1), 60.0F);
        EXPECT_EQ(engine().harmonicLevel(v, 4), 0.0F);
    }
}

TEST_F(DispatchTest, NoteRetunesVoiceZeroAlsoInMidiMode) {
    effect->setParameter(kParamMidi, 1.0F);
    effect->setParameter(kParamNote, 1.0F);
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
        effect->setParameter(c.index, c.value);
    }
    EXPECT_TRUE(editor->changes.empty());
    EXPECT_EQ(effect->paramValue(kParamNote), 440.0F);
    EXPECT_EQ(effect->paramValue(kParamVolume), 0.5F);
    EXPECT_FLOAT_EQ(engine().gain(), 0.5849624F);
    EXPECT_EQ(engine().harmonicLevel(0, 0), 0.0F);
}

TEST_F(DispatchTest, ASelectionThatNamesNoVoiceReportsNothing) {
    forget();
    effect->setParameter(kParamSelect, 7.0F);
    EXPECT_TRUE(automations().empty());
    effect->setParameter(kParamHarm1, 0.5F);
    for (int v = 0; v < kNumVoices; ++v) {
        EXPECT_EQ(engine().harmonicLevel(v, 0), 0.0F);
    }
}

TEST_F(DispatchTest, BypassGoesThroughSetParameter) {
    EXPECT_FALSE(effect->setBypass(true));
    EXPECT_EQ(effect->paramValue(kParamBypass), 1.0F);
    EXPECT_TRUE(automations().size() == 5U) << "not reported to the host";
    effect->setBypass(false);
    EXPECT_EQ(effect->paramValue(kParamBypass), 0.0F);
}

}  // namespace

TEST_F(DispatchTest, ARestoredStateReachesTheEditorAndKeepsTheVoicesLevels) {
    CVSTTemplate other(&EffectTest::host);
    other.setParameter(kParamSelect, 2.0F);
    other.setParameter(kParamHarm2, 0.7F);
    other.setParameter(kParamSelect, 4.0F);
    const std::span<const uint8_t> saved = other.instrument().saveState();
    std::vector<uint8_t> chunk(saved.begin(), saved.end());
    forget();

    ASSERT_EQ(effect->setChunk(chunk.data(), static_cast<int32_t>(chunk.size()), false), 1);
    ASSERT_EQ(editor->changes.size(), static_cast<size_t>(kNumParams));
    for (const Report& change : editor->changes) {
        EXPECT_EQ(change.value, other.instrument().captureState().normalized[change.index]);
    }
    EXPECT_FLOAT_EQ(engine().harmonicLevel(1, 1), 70.0F)
        << "voice Second, set before the selection moved";
    EXPECT_EQ(engine().harmonicLevel(3, 1), 0.0F);
    EXPECT_EQ(effect->paramValue(kParamSelect), 4.0F);
}
