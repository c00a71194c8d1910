/*
 * Sends raw three-byte messages to the instrument and checks what they do in its two modes. With
 * the MIDI parameter off, a note message retunes the Note parameter and reports it to the host;
 * with it on, notes occupy voice slots, and the chord engine takes its frequencies and velocities
 * from those. The plain fixture covers the first mode, a derived one switches the second on before
 * its tests, and a table of performances runs the pedal and the mode controllers over that. Slots,
 * pedal and Note persist between noteEvents calls, so the order of messages within a test matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "instrument_fixture.h"

namespace {

using MidiTest = InstrumentTest;

// Status bytes for channel 1. The low four bits carry the channel, so 0x91 or 0x9A further down is
// also a note-on.
constexpr int kOn = 0x90;
constexpr int kOff = 0x80;

// Twelve semitones double the frequency: note 81 is 440 * 2^(12/12) = 880, and note 60 is 440 *
// 2^(-9/12) = 261.6256. Notes 0 and 127 are the ends of what a data byte can carry.
TEST(NoteFrequency, EqualTemperamentFromA440) {
    const std::pair<int, float> cases[] = {{69, 440.0F},   {81, 880.0F},      {60, 261.62555F},
                                           {0, 8.175798F}, {127, 12543.855F}, {48, 130.81279F}};
    for (auto [note, hz] : cases) {
        EXPECT_FLOAT_EQ(noteFrequency(note), hz) << note;
    }
}

TEST_F(MidiTest, MidiOffRetunesTheNoteParameterAndTellsTheHost) {
    struct Case {
        int note;
        float hz;
    };
    // The Note parameter runs from 130.5 to 1048 Hz, and notes beyond that are held at its ends.
    // Note 48 at 130.81 Hz just fits; note 47 would be 123.47 Hz and gives 130.5, and note 85
    // would be 1108.73 Hz and gives 1048.
    for (Case c : {Case{69, 440.0F}, Case{48, 130.81279F}, Case{47, 130.5F}, Case{20, 130.5F},
                   Case{85, 1048.0F}, Case{127, 1048.0F}}) {
        // Drops the reports of the previous case, so that the count of one below is this note's
        // alone.
        forget();
        noteEvents({{kOn, c.note, 100}});
        EXPECT_FLOAT_EQ(instrument.paramValue(kParamNote), c.hz) << c.note;
        // Asserted rather than expected, because the next lines read element 0, which an empty
        // list does not have.
        ASSERT_EQ(automations().size(), 1U);
        EXPECT_EQ(automations()[0].index, kParamNote);
        EXPECT_FLOAT_EQ(automations()[0].value, normalizeValue(kParamNote, noteFrequency(c.note)));
    }
}

// The pitch follows the last note message whatever its kind: the release of 60 comes after the
// press of 64 and sets 261.6 Hz again, and a velocity-zero note-on for 72 retunes as well.
TEST_F(MidiTest, MidiOffTakesTheLastNoteEvenAReleasedOne) {
    noteEvents({{kOn, 60, 100}, {kOn, 64, 100}, {kOff, 60, 64}});
    EXPECT_FLOAT_EQ(instrument.paramValue(kParamNote), 261.62555F);
    EXPECT_EQ(instrument.voiceNote(0), -1) << "slots are untouched";
    noteEvents({{kOn, 72, 0}});
    EXPECT_FLOAT_EQ(instrument.paramValue(kParamNote), 523.2511F);
}

class MidiOnTest : public InstrumentTest {
protected:
    void SetUp() override {
        InstrumentTest::SetUp();
        instrument.setParameter(kParamMidi, 1.0F);
    }
    // The note in each slot from the lowest up, with -1 for a free one, so that a whole layout
    // compares in one expectation.
    std::vector<int> slots() const {
        std::vector<int> notes;
        notes.reserve(kNumVoiceSlots);
        for (int s = 0; s < kNumVoiceSlots; ++s) {
            notes.push_back(instrument.voiceNote(s));
        }
        return notes;
    }
};

TEST_F(MidiOnTest, NotesTakeTheLowestFreeSlot) {
    noteEvents({{kOn, 60, 100}, {kOn, 64, 90}, {kOn, 67, 80}});
    EXPECT_EQ(slots(), (std::vector<int>{60, 64, 67, -1, -1}));
    noteEvents({{kOff, 64, 64}});
    EXPECT_EQ(slots(), (std::vector<int>{60, -1, 67, -1, -1}));
    EXPECT_EQ(instrument.voiceVelocity(1), 0);
    // Slots 1, 3 and 4 are free here. The new note takes 1, the lowest, and 60 and 67 stay where
    // they are.
    noteEvents({{kOn, 72, 127}});
    EXPECT_EQ(slots(), (std::vector<int>{60, 72, 67, -1, -1}));
    EXPECT_EQ(engine().voiceFrequency(1), noteFrequency(72));
    EXPECT_EQ(engine().velocity(1), 1.0F);
    EXPECT_FLOAT_EQ(engine().velocity(0), 100.0F / 127.0F);
}

// Slot 0 is freed before 60 is pressed again. The instrument has to look for the note among the
// held ones before it looks for a free slot, or 60 would sound twice, in slots 0 and 2.
TEST_F(MidiOnTest, AHeldNoteOnlyChangesItsVelocity) {
    noteEvents({{kOn, 40, 10}, {kOn, 41, 10}, {kOn, 60, 10}, {kOff, 40, 0}});
    noteEvents({{kOn, 60, 50}});
    EXPECT_EQ(slots(), (std::vector<int>{-1, 41, 60, -1, -1}));
    EXPECT_EQ(instrument.voiceVelocity(2), 50);
}

TEST_F(MidiOnTest, ASixthNoteIsNeverHeard) {
    noteEvents({{kOn, 60, 100},
                {kOn, 61, 100},
                {kOn, 62, 100},
                {kOn, 63, 100},
                {kOn, 64, 100},
                {kOn, 65, 100}});
    EXPECT_EQ(slots(), (std::vector<int>{60, 61, 62, 63, 64}));
    noteEvents({{kOff, 62, 0}, {kOn, 70, 100}});
    EXPECT_EQ(slots(), (std::vector<int>{60, 61, 70, 63, 64}))
        << "65 did not move into the freed slot";
}

// A slot remembers no channel: 60 on channel 11 finds the slot that channel 2 filled and changes
// its velocity, and a velocity of zero on channel 6 releases it.
TEST_F(MidiOnTest, ChannelsShareSlotsAndZeroVelocityReleases) {
    noteEvents({{0x91, 60, 100}, {0x9A, 60, 30}});
    EXPECT_EQ(slots(), (std::vector<int>{60, -1, -1, -1, -1}));
    EXPECT_EQ(instrument.voiceVelocity(0), 30);
    noteEvents({{0x95, 60, 0}});
    EXPECT_EQ(slots(), (std::vector<int>{-1, -1, -1, -1, -1}));
}

TEST_F(MidiOnTest, ANoteOnAndItsOffInOneListAreNotHeardButSeen) {
    // A new instance has its harmonics at zero and would be silent anyway. With the first one up,
    // the zero samples below come from the released slot.
    instrument.setParameter(kParamHarm1, 1.0F);
    noteEvents({{kOn, 69, 127}, {kOff, 69, 0}});
    EXPECT_TRUE(instrument.hasSeenNotes());
    EXPECT_EQ(engine().velocity(0), 0.0F);
    EXPECT_EQ(engine().voiceFrequency(0), 0.0F);
    for (float s : renderLeft(64)) {
        ASSERT_EQ(s, 0.0F);
    }
}

// Pedal, All Notes Off, pitch bend, program change and a clock byte leave the seen flag down, and
// so does an empty list. The flag stands for notes alone.
TEST_F(MidiOnTest, OtherMessagesAreSkippedWithoutAVoiceUpdate) {
    noteEvents({{0xB0, 64, 127}, {0xB3, 123, 0}, {0xE0, 0, 64}, {0xC0, 5, 0}, {0xF8, 0, 0}});
    EXPECT_FALSE(instrument.hasSeenNotes());
    noteEvents({});
    EXPECT_FALSE(instrument.hasSeenNotes());
}

TEST_F(MidiOnTest, DataBytesAreMaskedToSevenBits) {
    // The top bit is set on both data bytes, which arrive as 188 and 228. Without the mask neither
    // would be a valid note or velocity.
    noteEvents({{kOn, 0x80 | 60, 0x80 | 100}});
    EXPECT_EQ(instrument.voiceNote(0), 60);
    EXPECT_EQ(instrument.voiceVelocity(0), 100);
}

TEST_F(MidiOnTest, SlotsSurviveSwitchingMidiOffAndOn) {
    noteEvents({{kOn, 60, 100}});
    instrument.setParameter(kParamMidi, 0.0F);
    noteEvents({{kOff, 60, 0}});  // retunes only
    instrument.setParameter(kParamMidi, 1.0F);
    // Switching the mode clears the seen flag but not the slots. The next note-on updates the
    // whole engine from the slots, which brings 60 back along with 64.
    EXPECT_FALSE(instrument.hasSeenNotes());
    EXPECT_EQ(instrument.voiceNote(0), 60);
    noteEvents({{kOn, 64, 100}});
    EXPECT_EQ(slots(), (std::vector<int>{60, 64, -1, -1, -1}));
    EXPECT_EQ(engine().voiceFrequency(0), noteFrequency(60)) << "the held note sounds again";
}

constexpr int kPedal = 0xB0;  // a controller on channel 1; the number follows

// The slots after a performance of notes and controllers in MIDI mode: every
// note (-1 for none) with its velocity.
struct ControllerCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold just
    // letters, digits and underscores.
    const char* name;
    std::vector<std::vector<int>> messages;
    // Both lists need an entry for every voice slot, since the test indexes them up to
    // kNumVoiceSlots.
    std::vector<int> notes;
    std::vector<int> velocities;
};

class ControllerTest : public MidiOnTest, public testing::WithParamInterface<ControllerCase> {};

TEST_P(ControllerTest, SlotsAfterThePerformance) {
    const ControllerCase& c = GetParam();
    noteEvents(c.messages);
    EXPECT_EQ(slots(), c.notes);
    std::vector<int> velocities;
    for (int s = 0; s < kNumVoiceSlots; ++s) {
        velocities.push_back(instrument.voiceVelocity(s));
        // What the engine plays follows the slots.
        EXPECT_EQ(engine().voiceFrequency(s), c.notes[s] < 0 ? 0.0F : noteFrequency(c.notes[s]))
            << s;
        EXPECT_FLOAT_EQ(engine().velocity(s), static_cast<float>(c.velocities[s]) / 127.0F) << s;
    }
    EXPECT_EQ(velocities, c.velocities);
}

// The pedal counts as down from 64 and as up at 63. While it is down, a released note keeps its
// slot and velocity until the pedal rises. In PedalDownFrom64, 60 is held back, 63 frees slot 0,
// and the later 64 takes that slot and leaves it at once. In the All Notes Off case, 67 is pressed
// and released after the slots were emptied; that it remains shows the pedal still down.
const ControllerCase kControllerCases[] = {
    {"PedalHoldsANoteOff",
     {{kPedal, 64, 127}, {kOn, 60, 100}, {kOff, 60, 0}},
     {60, -1, -1, -1, -1},
     {100, 0, 0, 0, 0}},
    {"PedalDownFrom64",
     {{kPedal, 64, 64},
      {kOn, 60, 100},
      {kOn, 62, 90},
      {kOff, 60, 0},
      {kPedal, 64, 63},
      {kOn, 64, 80},
      {kOff, 64, 0}},
     {-1, 62, -1, -1, -1},
     {0, 90, 0, 0, 0}},
    {"PedalUpReleasesOnlyTheHeldBackNotes",
     {{kPedal, 64, 127}, {kOn, 60, 100}, {kOn, 64, 90}, {kOff, 60, 0}, {kPedal, 64, 0}},
     {-1, 64, -1, -1, -1},
     {0, 90, 0, 0, 0}},
    {"AVelocityZeroNoteOnIsHeldAsANoteOff",
     {{kPedal, 64, 127}, {kOn, 60, 100}, {kOn, 60, 0}},
     {60, -1, -1, -1, -1},
     {100, 0, 0, 0, 0}},
    {"ANotePressedAgainKeepsItsSlotAtTheNewVelocityAndOutlivesThePedal",
     {{kPedal, 64, 127},
      {kOn, 60, 100},
      {kOff, 60, 0},
      {kOn, 62, 70},
      {kOn, 60, 30},
      {kPedal, 64, 0}},
     {60, 62, -1, -1, -1},
     {30, 70, 0, 0, 0}},
    {"ANotePressedAgainAndReleasedIsHeldAgain",
     {{kPedal, 64, 127}, {kOn, 60, 100}, {kOff, 60, 0}, {kOn, 60, 30}, {kOff, 60, 0}},
     {60, -1, -1, -1, -1},
     {30, 0, 0, 0, 0}},
    {"HeldNotesKeepTheirSlotsAndASixthIsNeverHeard",
     {{kPedal, 64, 127},
      {kOn, 60, 100},
      {kOn, 61, 100},
      {kOn, 62, 100},
      {kOn, 63, 100},
      {kOn, 64, 100},
      {kOff, 60, 0},
      {kOff, 61, 0},
      {kOff, 62, 0},
      {kOff, 63, 0},
      {kOff, 64, 0},
      {kOn, 65, 100}},
     {60, 61, 62, 63, 64},
     {100, 100, 100, 100, 100}},
    {"AfterThePedalTheSlotsAreFreeAgain",
     {{kPedal, 64, 127},
      {kOn, 60, 100},
      {kOn, 61, 100},
      {kOn, 62, 100},
      {kOn, 63, 100},
      {kOn, 64, 100},
      {kOff, 60, 0},
      {kOff, 61, 0},
      {kOff, 62, 0},
      {kOff, 63, 0},
      {kOff, 64, 0},
      {kOn, 65, 100},
      {kPedal, 64, 0},
      {kOn, 66, 50}},
     {66, -1, -1, -1, -1},
     {50, 0, 0, 0, 0}},
    {"AllNotesOffReleasesHeldAndHeldBackNotesAndLeavesThePedalDown",
     {{kPedal, 64, 127},
      {kOn, 60, 100},
      {kOff, 60, 0},
      {kOn, 64, 90},
      {0xB7, 123, 0},
      {kOn, 67, 80},
      {kOff, 67, 0}},
     {67, -1, -1, -1, -1},
     {80, 0, 0, 0, 0}},
    {"AllSoundOffReleasesEveryNote",
     {{kOn, 60, 100}, {kOn, 64, 90}, {0xB5, 120, 0}},
     {-1, -1, -1, -1, -1},
     {0, 0, 0, 0, 0}},
    {"OtherControllersChangeNothing",
     {{kOn, 60, 100},
      {kPedal, 121, 0},
      {kPedal, 1, 127},
      {kPedal, 7, 0},
      {kPedal, 124, 0},
      {kPedal, 64, 0}},
     {60, -1, -1, -1, -1},
     {100, 0, 0, 0, 0}},
};

INSTANTIATE_TEST_SUITE_P(Midi, ControllerTest, testing::ValuesIn(kControllerCases),
                         [](const testing::TestParamInfo<ControllerCase>& info) {
                             // Names the tests after their cases, where GoogleTest would otherwise
                             // number them.
                             return std::string(info.param.name);
                         });

// Note 60 stays in its slot from before the switch and shows whether a controller got through: 123
// or 120 would have freed it, and a pedal taken at 127 would keep it past the last note-off.
TEST_F(MidiOnTest, WithMidiOffControllersChangeNothing) {
    noteEvents({{kOn, 60, 100}});
    instrument.setParameter(kParamMidi, 0.0F);
    const float note = instrument.paramValue(kParamNote);
    forget();
    noteEvents({{0xB0, 123, 0}, {0xB0, 120, 0}, {kPedal, 64, 127}});
    EXPECT_TRUE(automations().empty());
    EXPECT_EQ(instrument.paramValue(kParamNote), note);
    instrument.setParameter(kParamMidi, 1.0F);
    EXPECT_EQ(instrument.voiceNote(0), 60) << "All Notes Off was not taken";
    noteEvents({{kOff, 60, 0}});
    EXPECT_EQ(instrument.voiceNote(0), -1) << "the pedal was not taken";
}

}  // namespace
