// Which parameters change the sound in the current mode. With MIDI on (its
// value exactly 1) the notes played give the pitches and the voices, so
// Note and the chord menu wait (Note only retunes the note held in the first
// slot, until that slot's next note); the chord menu waits for any MIDI value
// but 0, as the instrument applies it. Both still take their values. Pure
// functions, any thread.
#pragma once

#include <cstdint>

#include "param_ids.h"

constexpr bool paramActsInMode(int32_t index, float midiNormalized) {
    switch (index) {
    case kParamNote:
        return midiNormalized != 1.0F;
    case kParamChords:
        return midiNormalized == 0.0F;
    default:
        return true;
    }
}
