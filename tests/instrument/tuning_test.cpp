// Tuning: just intonation in chord mode with MIDI off, and adaptive over the
// lowest held note in MIDI mode.
#include <cmath>
#include <vector>

#include "instrument_fixture.h"
#include "signal_measure.h"

namespace {

constexpr float kJust = 1.0F;
constexpr int kNoteOn = 0x90;
constexpr int kNoteOff = 0x80;

class TuningTest : public InstrumentTest {
protected:
    // Fundamentals only, at a level that no chord of five brings to full scale.
    void soundFundamentals() {
        instrument.setParameter(kParamHarm1, 0.3F);
        instrument.setParameter(kParamVolume, 1.0F);
        instrument.setParameter(kParamPeaking, 1.0F);
    }
    void press(const std::vector<int>& notes) {
        for (const int note : notes) {
            noteEvents({{kNoteOn, note, 127}});
        }
    }
    // The slot holding a note; -1 if none.
    int32_t slotOf(int note) const {
        for (int32_t slot = 0; slot < kNumVoiceSlots; ++slot) {
            if (instrument.voiceNote(slot) == note) {
                return slot;
            }
        }
        return -1;
    }
};

struct HeldChord {
    const char* name;
    std::vector<int> notes;      // in the order pressed
    std::vector<double> ratios;  // each note's over the lowest
};

class JustMidiChords : public TuningTest, public testing::WithParamInterface<HeldChord> {};

TEST_P(JustMidiChords, SoundOverTheLowestNoteAtItsEqualTemperedPitch) {
    const HeldChord& chord = GetParam();
    soundFundamentals();
    instrument.setParameter(kParamMidi, 1.0F);
    instrument.setParameter(kParamTuning, kJust);
    press(chord.notes);
    const std::vector<float> left = renderLeft(4 * 44100);
    int lowest = chord.notes[0];
    for (const int note : chord.notes) {
        lowest = std::min(lowest, note);
    }
    const double base = noteFrequency(lowest);
    // A fundamental alone at 30 %, full velocity and gain 1 has the amplitude
    // 0.9 * 30 / 250.
    const double single = 0.9 * 30.0 / 250.0;
    for (size_t i = 0; i < chord.notes.size(); ++i) {
        SCOPED_TRACE(chord.notes[i]);
        const double just = base * chord.ratios[i];
        const double equal = noteFrequency(chord.notes[i]);
        EXPECT_NEAR(engine().voiceFrequency(slotOf(chord.notes[i])), just, just * 1e-7);
        EXPECT_NEAR(toneAmplitude(left, just, kSampleRate), single, single * 0.02);
        if (std::fabs(just - equal) > 1.0) {
            EXPECT_LT(toneAmplitude(left, equal, kSampleRate), single * 0.1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Held, JustMidiChords,
    testing::Values(
        HeldChord{"Major", {60, 64, 67}, {1.0, 1.25, 1.5}},
        HeldChord{"Seventh", {60, 64, 67, 70}, {1.0, 1.25, 1.5, 1.75}},
        HeldChord{"LowestLast", {67, 64, 55}, {2.0, 5.0 / 3.0, 1.0}},
        HeldChord{"Minor", {57, 60, 64}, {1.0, 1.2, 1.5}},
        HeldChord{"EveryIntervalOnce",
                  {48, 49, 62, 75, 88},
                  {1.0, 16.0 / 15.0, 9.0 / 8.0 * 2.0, 6.0 / 5.0 * 4.0, 5.0 / 4.0 * 8.0}},
        HeldChord{"UpperIntervals",
                  {50, 55, 68, 81, 94},
                  {1.0, 4.0 / 3.0, 7.0 / 5.0 * 2.0, 3.0 / 2.0 * 4.0, 8.0 / 5.0 * 8.0}},
        HeldChord{
            "TopIntervals", {40, 49, 62, 75}, {1.0, 5.0 / 3.0, 7.0 / 4.0 * 2.0, 15.0 / 8.0 * 4.0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TuningTest, ANewLowestNoteRetunesTheHeldOnesAndEqualPlaysEachAtItsOwn) {
    soundFundamentals();
    instrument.setParameter(kParamMidi, 1.0F);
    instrument.setParameter(kParamTuning, kJust);
    press({60, 64, 67});
    renderLeft(64);
    noteEvents({{kNoteOff, 60, 0}});  // E is the lowest now
    renderLeft(64);
    const double e = noteFrequency(64);
    EXPECT_EQ(engine().voiceFrequency(slotOf(64)), noteFrequency(64));
    EXPECT_NEAR(engine().voiceFrequency(slotOf(67)), e * 1.2, e * 1e-7);
    press({52});  // an E an octave below: the held E is its octave
    EXPECT_NEAR(engine().voiceFrequency(slotOf(64)), noteFrequency(52) * 2.0, 1e-4);
    // Equal, chosen while they sound, gives every held note its own pitch.
    instrument.setParameter(kParamTuning, 0.0F);
    renderLeft(64);
    for (const int note : {52, 64, 67}) {
        EXPECT_EQ(engine().voiceFrequency(slotOf(note)), noteFrequency(note)) << note;
        EXPECT_EQ(engine().voiceRatio(slotOf(note)).numerator, 0U) << note;
    }
}

TEST_F(TuningTest, WithMidiOffANoteRetunesTheRootAndJustTunesTheChordOverIt) {
    instrument.setParameter(kParamTuning, kJust);
    instrument.setParameter(kParamChords, 3.0F);  // DUR7
    noteEvents({{kNoteOn, 57, 100}});
    EXPECT_EQ(instrument.paramValue(kParamNote), 220.0F);
    const std::vector<double> expected{220.0, 275.0, 330.0, 385.0};
    for (int32_t v = 0; v < 4; ++v) {
        EXPECT_NEAR(engine().voiceFrequency(v), expected[static_cast<size_t>(v)], 1e-4) << v;
    }
    // A menu value that names no entry changes nothing.
    instrument.setParameter(kParamTuning, 0.5F);
    EXPECT_TRUE(engine().justChords());
}

TEST_F(TuningTest, JustSurvivesSaveAndRestoreAndRendersAlike) {
    soundFundamentals();
    instrument.setParameter(kParamTuning, kJust);
    instrument.setParameter(kParamChords, 1.0F);  // MOL
    const std::vector<uint8_t> saved = [&] {
        const std::span<const uint8_t> bytes = instrument.saveState();
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }();
    const std::vector<float> original = renderLeft(4096);
    renew();
    ASSERT_TRUE(instrument.restoreState(saved));
    EXPECT_EQ(instrument.paramValue(kParamTuning), kJust);
    EXPECT_EQ(renderLeft(4096), original);
}

}  // namespace
