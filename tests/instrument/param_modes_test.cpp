// Whether a parameter acts in the current mode, held against the sound: a
// parameter that acts changes the samples, one that waits leaves them as
// they are once the next note has sounded (in MIDI mode Note still retunes
// the note held in the first slot until that slot's next note).
#include "param_modes.h"
#include "instrument_fixture.h"
#include "param_table.h"

namespace {

struct ModeCase {
    int32_t index;
    float moved;  // normalized, away from the default
    float midi;
};

}  // namespace

class ParamModes : public InstrumentTest {
protected:
    std::vector<float> play(const ModeCase& c, bool move) {
        renew();
        instrument.setParameter(kParamHarm1, 1.0F);
        instrument.setParameter(kParamMidi, c.midi);
        noteEvents({{0x90, 57, 100}});
        renderLeft(64);
        if (move) {
            instrument.setParameter(c.index, c.moved);
        }
        if (c.midi == 1.0F) {
            noteEvents({{0x80, 57, 0}, {0x90, 60, 100}});
        }
        return renderLeft(512);
    }
};

TEST_F(ParamModes, WhatActsInAModeChangesTheSoundAndWhatWaitsLeavesIt) {
    const std::vector<ModeCase> cases{
        {kParamNote, 0.2F, 0.0F},   {kParamNote, 0.2F, 0.7F},   {kParamNote, 0.2F, 1.0F},
        {kParamChords, 3.0F, 0.0F}, {kParamChords, 3.0F, 0.7F}, {kParamChords, 3.0F, 1.0F},
        {kParamHarm2, 1.0F, 0.0F},  {kParamHarm2, 1.0F, 1.0F},  {kParamVolume, 0.1F, 1.0F},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << paramRow(c.index).name << " with MIDI at " << c.midi);
        const bool changed = play(c, true) != play(c, false);
        EXPECT_EQ(changed, paramActsInMode(c.index, c.midi));
    }
}
