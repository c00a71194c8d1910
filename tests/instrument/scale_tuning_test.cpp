// Tuning's entry Scale: MIDI notes, and with MIDI off the root's retune,
// through the loaded Scala scale; Equal where none is loaded; the scale in
// the state.
#include <cmath>
#include <string>
#include <vector>

#include "instrument_fixture.h"

namespace {

// The menu position of the entry Scale, passed to setParameter as it is and not as a fraction.
constexpr float kScale = 2.0F;
// The MIDI status byte for note-on, on the first channel.
constexpr int kNoteOn = 0x90;
constexpr double kMiddleC = 261.6255653005986;

std::string equalDivisions(int steps) {
    std::string text = "! " + std::to_string(steps) + "edo.scl\n" + std::to_string(steps) +
                       " equal divisions of the octave\n" + std::to_string(steps) + "\n";
    // The last step comes out as exactly 1200 cents, so the scale repeats at the octave for any
    // number of steps.
    for (int step = 1; step <= steps; ++step) {
        text += std::to_string(1200.0 * step / steps) + "\n";
    }
    return text;
}

// Every step exactly 100 cents, as scale files write them.
std::string equalTwelve() {
    std::string text = "twelve\n12\n";
    for (int step = 1; step <= 12; ++step) {
        text += std::to_string(step * 100) + ".0\n";
    }
    return text;
}

// White keys only (the black ones silent), degree 0 on C.
const std::string kWhiteKeys =
    "12\n0\n127\n60\n60\n261.6256\n7\n0\nx\n1\nx\n2\n3\nx\n4\nx\n5\nx\n6\n";
const std::string kMajor = "major\n7\n9/8\n5/4\n4/3\n3/2\n5/3\n15/8\n2/1\n";

// Adds one fixed performance to the instrument fixture, so that renders under different tunings
// can be compared sample by sample.
class ScaleTuningTest : public InstrumentTest {
protected:
    void sound() {
        instrument.setParameter(kParamHarm1, 0.4F);
        instrument.setParameter(kParamHarm3, 0.2F);
        instrument.setParameter(kParamPeaking, 1.0F);
    }
    // Returns both renders joined, 132300 + 4410 = 136710 samples. Call renew() first when
    // comparing two performances, because whatever an earlier one left sounding would change the
    // result.
    std::vector<float> performance(bool midi) {
        sound();
        instrument.setParameter(kParamSmooth, 0.1F);
        if (midi) {
            instrument.setParameter(kParamMidi, 1.0F);
            noteEvents({{kNoteOn, 60, 100}, {kNoteOn, 64, 90}, {kNoteOn, 79, 80}});
        } else {
            // Entry 3 is DUR7. With MIDI off, the note does not take a slot of its own but moves
            // the root of this chord.
            instrument.setParameter(kParamChords, 3.0F);
            noteEvents({{kNoteOn, 52, 100}});
        }
        std::vector<float> out = renderLeft(3 * 44100);
        // A further note after the long stretch brings a pitch change during sound into the
        // comparison: another voice in MIDI mode, a retuned root in chord mode.
        noteEvents({{kNoteOn, 49, 70}});
        const std::vector<float> more = renderLeft(4410);
        out.insert(out.end(), more.begin(), more.end());
        return out;
    }
};

TEST_F(ScaleTuningTest, TwelveEqualStepsRenderWhatEqualRendersToTheBit) {
    for (const bool midi : {true, false}) {
        SCOPED_TRACE(midi ? "MIDI mode" : "chord mode");
        renew();
        // The reference run, with Tuning left as renew() sets it.
        const std::vector<float> equal = performance(midi);
        renew();
        // loadScale answers nothing on success and a message on refusal.
        ASSERT_EQ(instrument.loadScale(equalTwelve(), ""), std::nullopt);
        instrument.setParameter(kParamTuning, kScale);
        EXPECT_EQ(performance(midi), equal);
        // And with no scale loaded at all.
        renew();
        // The renewed instrument holds no scale, so the entry Scale has to fall back to the
        // equal-tempered keys.
        instrument.setParameter(kParamTuning, kScale);
        EXPECT_EQ(performance(midi), equal);
    }
}

TEST_F(ScaleTuningTest, MidiNotesAndTheRootsRetunePlayTheScalesKeys) {
    ASSERT_EQ(instrument.loadScale(equalDivisions(19), ""), std::nullopt);
    instrument.setParameter(kParamTuning, kScale);
    // With MIDI off the root takes the key's pitch, and the chord stands
    // over it as in Equal.
    instrument.setParameter(kParamChords, 0.0F);
    noteEvents({{kNoteOn, 61, 100}});
    // Key 61 is one step of nineteen above middle C, about 271.35 Hz, where twelve equal steps
    // would give 277.18 Hz.
    const double step = kMiddleC * std::pow(2.0, 1.0 / 19.0);
    EXPECT_NEAR(instrument.paramValue(kParamNote), step, step * 1e-6);
    // The chord's second voice stands four equal semitones over the root, about 341.9 Hz, and is
    // not moved to a step of the scale.
    EXPECT_NEAR(engine().voiceFrequency(1),
                instrument.paramValue(kParamNote) * std::pow(2.0, 4.0 / 12.0), 1e-3);
    instrument.setParameter(kParamMidi, 1.0F);
    noteEvents({{kNoteOn, 61, 100}, {kNoteOn, 79, 100}});
    EXPECT_NEAR(engine().voiceFrequency(0), step, step * 1e-6);
    EXPECT_NEAR(engine().voiceFrequency(1), 2.0 * kMiddleC, 1e-3) << "19 steps up: the octave";
}

TEST_F(ScaleTuningTest, KeysTheMappingLeavesOutAreSilentAndTakeNoSlot) {
    ASSERT_EQ(instrument.loadScale(kMajor, kWhiteKeys), std::nullopt);
    instrument.setParameter(kParamTuning, kScale);
    instrument.setParameter(kParamMidi, 1.0F);
    // Key 61 is an x in the map. Were it to take a slot, key 64 would not be found in slot 0.
    noteEvents({{kNoteOn, 61, 100}, {kNoteOn, 64, 100}});
    EXPECT_EQ(instrument.voiceNote(0), 64);
    // Key 64 is the map's entry 4, which holds degree 2, or 5/4: 327.032 Hz.
    EXPECT_NEAR(engine().voiceFrequency(0), 261.6256 * 5.0 / 4.0, 1e-3);
    // With MIDI off a silent key leaves the root where it is.
    instrument.setParameter(kParamMidi, 0.0F);
    const float root = instrument.paramValue(kParamNote);
    noteEvents({{kNoteOn, 63, 100}});
    EXPECT_EQ(instrument.paramValue(kParamNote), root);
}

TEST_F(ScaleTuningTest, ARefusedScaleNamesItsLineAndChangesNothing) {
    ASSERT_EQ(instrument.loadScale(kMajor, ""), std::nullopt);
    // Declared with auto and no reference, this is a copy that later loads cannot alter.
    const auto before = instrument.scaleTexts();
    const std::optional<std::string> refused = instrument.loadScale("bad\n2\n3/2\n0/1\n", "");
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused, "line 4 of the scale: '0/1' is a ratio of zero");
    // Here the scale is good and the mapping is not. The pair is taken or refused as a whole, so
    // the good half must not replace what was loaded.
    const std::optional<std::string> badMap = instrument.loadScale(kMajor, "12\n0\n127\nmid\n");
    ASSERT_TRUE(badMap);
    // rfind with position 0 can match at the very start alone, which makes this a test of the
    // prefix.
    EXPECT_EQ(badMap->rfind("line 4 of the keyboard mapping: ", 0), 0U) << *badMap;
    EXPECT_EQ(instrument.scaleTexts(), before);
    EXPECT_EQ(instrument.scaleDescription(), "major");
}

TEST_F(ScaleTuningTest, TheScaleSurvivesSaveAndRestoreAndAStateWithoutOneRestoresNone) {
    sound();
    ASSERT_EQ(instrument.loadScale(kMajor, kWhiteKeys), std::nullopt);
    instrument.setParameter(kParamTuning, kScale);
    instrument.setParameter(kParamMidi, 1.0F);
    // A span does not own its bytes, so they are copied before the instrument is renewed.
    const auto saved = [&] {
        const std::span<const uint8_t> bytes = instrument.saveState();
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }();
    noteEvents({{kNoteOn, 62, 100}, {kNoteOn, 67, 100}});
    const std::vector<float> played = renderLeft(8192);
    renew();
    // The state of an instrument without a scale, kept for the last step, where restoring it must
    // take the loaded scale away.
    const auto none = [&] {
        const std::span<const uint8_t> bytes = instrument.saveState();
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }();
    ASSERT_TRUE(instrument.restoreState(saved));
    EXPECT_EQ(instrument.scaleTexts(), (std::array<std::string, 2>{kMajor, kWhiteKeys}));
    EXPECT_EQ(instrument.scaleDescription(), "major");
    // The same notes are played again on the restored instrument, and the render must match the
    // first one exactly.
    noteEvents({{kNoteOn, 62, 100}, {kNoteOn, 67, 100}});
    EXPECT_EQ(renderLeft(8192), played);
    // A factory preset keeps it; a state without one leaves none.
    ASSERT_TRUE(instrument.applyState(Instrument::defaultState()));
    // applyState leaves the scale alone, unlike restoreState, which puts the saved state's scale
    // in its place even when that is none.
    EXPECT_EQ(instrument.scaleDescription(), "major");
    ASSERT_TRUE(instrument.restoreState(none));
    EXPECT_EQ(instrument.scaleTexts(), (std::array<std::string, 2>{}));
}

// A host that saves only changed sessions hears of each load and clear; a
// refused file changed nothing and a restore is the host's own doing.
TEST_F(ScaleTuningTest, ALoadOrAClearTellsTheHostTheStateChangedARefusalOrARestoreDoesNot) {
    // Taken before any load, so restoring it later removes the scale.
    const auto saved = [&] {
        const std::span<const uint8_t> bytes = instrument.saveState();
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }();
    const auto changes = [&] { return recorder.of(Report::Kind::StateChanged).size(); };
    // Drops the reports made so far, so that the counts below start from zero.
    forget();
    ASSERT_EQ(instrument.loadScale(kMajor, kWhiteKeys), std::nullopt);
    EXPECT_EQ(changes(), 1U);
    ASSERT_TRUE(instrument.loadScale("bad\n2\n3/2\n0/1\n", ""));
    EXPECT_EQ(changes(), 1U);
    ASSERT_TRUE(instrument.restoreState(saved));
    // The restore did take the scale away, yet the count stays at 1.
    EXPECT_EQ(changes(), 1U);
    ASSERT_EQ(instrument.loadScale(kMajor, ""), std::nullopt);
    // Two empty texts clear the scale, and this succeeds like a load. With the load before it the
    // count goes from 1 to 3.
    ASSERT_EQ(instrument.loadScale("", ""), std::nullopt);
    EXPECT_EQ(changes(), 3U);
}

}  // namespace
