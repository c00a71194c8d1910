// MIDI notes and controllers: with MIDI off a note retunes the Note parameter
// and controllers do nothing; with it on, up to five held notes drive voices 0
// to 4, the sustain pedal holds their note-offs back, and All Sound Off and
// All Notes Off release them. With a smoothing time a released slot fades out
// at its pitch, and is free again once it is silent. Runs on the thread that
// delivers events (the audio thread); bounded work per event, nothing
// allocated.
#include <array>
#include <cmath>

#include "instrument.h"
#include "midi_messages.h"

namespace {

constexpr int32_t kSustainDownFrom = 64;

// Just intonation of each interval over the lowest held note, by semitones
// within the octave.
struct Interval {
    uint32_t numerator;
    uint32_t denominator;
};
constexpr std::array<Interval, 12> kJustIntervals{{{1, 1},
                                                   {16, 15},
                                                   {9, 8},
                                                   {6, 5},
                                                   {5, 4},
                                                   {4, 3},
                                                   {7, 5},
                                                   {3, 2},
                                                   {8, 5},
                                                   {5, 3},
                                                   {7, 4},
                                                   {15, 8}}};

// The interval's ratio times its octaves, reduced.
VoiceRatio justRatio(int32_t semitones, int32_t reference) {
    const Interval interval = kJustIntervals[static_cast<size_t>(semitones % 12)];
    uint32_t numerator = interval.numerator << static_cast<uint32_t>(semitones / 12);
    uint32_t denominator = interval.denominator;
    while (numerator % 2 == 0 && denominator % 2 == 0) {
        numerator /= 2;
        denominator /= 2;
    }
    return {reference, numerator, denominator};
}

}  // namespace

float noteFrequency(int32_t note) {
    const auto exponent = static_cast<float>((note - 69) * 100 / 1200.0);
    const auto power = static_cast<float>(std::pow(2.0, static_cast<double>(exponent)));
    return static_cast<float>(440.0 * static_cast<double>(power));
}

bool Instrument::takesMidi(uint8_t status, uint8_t data1) const {
    const int32_t kind = status & 0xF0;
    if (kind == midi::kNoteOn || kind == midi::kNoteOff) {
        return true;
    }
    if (kind != midi::kControlChange || paramValue(kParamMidi) == 0.0F) {
        return false;
    }
    const int32_t controller = data1 & 0x7F;
    return controller == midi::kSustain || controller == midi::kAllSoundOff ||
           controller == midi::kAllNotesOff;
}

void Instrument::handleMidi(uint8_t status, uint8_t data1, uint8_t data2) {
    if (!takesMidi(status, data1)) {
        return;
    }
    const int32_t kind = status & 0xF0;
    if (kind == midi::kControlChange) {
        takeController(data1 & 0x7F, data2 & 0x7F);
        return;
    }
    const int32_t note = data1 & 0x7F;
    const int32_t velocity = data2 & 0x7F;
    if (paramValue(kParamMidi) != 0.0F) {
        takeNote(kind, note, velocity);
    } else if (const float frequency = keyFrequency(note); frequency != 0.0F) {
        // A key that the scale leaves silent retunes nothing.
        setParameterAutomated(kParamNote, normalizeValue(kParamNote, frequency));
    }
}

void Instrument::takeNote(int32_t status, int32_t note, int32_t velocity) {
    if (status == midi::kNoteOff) {
        velocity = 0;  // from here on velocity 0 means release
    }
    if (velocity != 0 && keyFrequency(note) == 0.0F) {
        return;  // a key the scale leaves silent takes no slot
    }
    int32_t free = kOverflowSlot;
    bool matched = false;
    for (int32_t slot = 0; slot < kNumVoiceSlots; ++slot) {
        if (voiceNotes[slot] == note) {
            if (velocity != 0) {
                // Pressed again, also while the pedal holds it: the same slot,
                // at the new velocity.
                voiceVelocities[slot] = velocity;
                heldByPedal[slot] = false;
            } else if (sustainDown) {
                heldByPedal[slot] = true;
            } else {
                releaseSlot(slot);
            }
            matched = true;
            break;
        }
        if (velocity != 0 && voiceNotes[slot] == -1 && slot < free && slotFaded(slot)) {
            free = slot;
        }
    }
    if (!matched && velocity != 0) {
        free = fadingSlotFor(note, free);
    }
    if (!matched) {
        voiceNotes[free] = note;
        voiceVelocities[free] = velocity;
    }
    updateVoicesFromNotes();
}

bool Instrument::slotFaded(int32_t slot) const {
    return engine.smoothTime() == 0.0F || engine.voiceSilent(slot);
}

int32_t Instrument::fadingSlotFor(int32_t note, int32_t freeSlot) const {
    // A key pressed again while its release sounds takes that slot back; a
    // note that finds no silent slot takes the quietest fading one, whose
    // oscillators turn on at the new pitch with no jump in the wave.
    const float frequency = keyFrequency(note);
    int32_t quietest = kOverflowSlot;
    for (int32_t slot = 0; slot < kNumVoiceSlots; ++slot) {
        if (voiceNotes[slot] != -1 || slotFaded(slot)) {
            continue;
        }
        if (engine.voiceFrequency(slot) == frequency || tunedNotes[slot] == note) {
            return slot;
        }
        if (quietest == kOverflowSlot || engine.voiceWeight(slot) < engine.voiceWeight(quietest)) {
            quietest = slot;
        }
    }
    return freeSlot != kOverflowSlot ? freeSlot : quietest;
}

void Instrument::takeController(int32_t controller, int32_t value) {
    bool released = false;
    if (controller == midi::kSustain) {
        const bool down = value >= kSustainDownFrom;
        if (sustainDown && !down) {
            for (int32_t slot = 0; slot < kNumVoiceSlots; ++slot) {
                if (heldByPedal[slot]) {
                    releaseSlot(slot);
                    released = true;
                }
            }
        }
        sustainDown = down;
    } else if (controller == midi::kAllSoundOff || controller == midi::kAllNotesOff) {
        // Also the notes the pedal holds; the pedal itself stays where it is.
        for (int32_t slot = 0; slot < kNumVoiceSlots; ++slot) {
            if (voiceNotes[slot] != -1) {
                releaseSlot(slot);
                released = true;
            }
        }
    }
    if (released) {
        updateVoicesFromNotes();
    }
}

void Instrument::releaseSlot(int32_t slot) {
    voiceNotes[slot] = -1;
    voiceVelocities[slot] = 0;
    heldByPedal[slot] = false;
}

Instrument::SlotTuning Instrument::slotTuning(int32_t slot, int32_t lowestSlot) const {
    const int32_t note = voiceNotes[slot];
    const float own = keyFrequency(note);
    if (tuning != kTuningJust || lowestSlot < 0 || slot == lowestSlot) {
        return {own, {}};
    }
    const VoiceRatio ratio = justRatio(note - voiceNotes[lowestSlot], lowestSlot);
    const double lowest = noteFrequency(voiceNotes[lowestSlot]);
    return {static_cast<float>(lowest * ratio.numerator / ratio.denominator), ratio};
}

void Instrument::updateVoicesFromNotes() {
    // A held key that a newly loaded scale leaves silent is let go.
    for (int32_t slot = 0; slot < kNumVoiceSlots; ++slot) {
        if (voiceNotes[slot] != -1 && keyFrequency(voiceNotes[slot]) == 0.0F) {
            releaseSlot(slot);
        }
    }
    int32_t lowestSlot = -1;
    for (int32_t slot = 0; slot < kNumVoiceSlots; ++slot) {
        if (voiceNotes[slot] != -1 &&
            (lowestSlot < 0 || voiceNotes[slot] < voiceNotes[lowestSlot])) {
            lowestSlot = slot;
        }
    }
    for (int32_t slot = 0; slot < kNumVoiceSlots; ++slot) {
        if (voiceNotes[slot] == -1) {
            // A fading slot keeps its pitch until it is taken again, as its
            // own: the note it was tuned over may take another pitch.
            engine.setVoiceRatio(slot, {});
            engine.setVoiceGlides(slot, false);
            if (engine.smoothTime() == 0.0F) {
                engine.setVoiceFrequency(slot, 0.0F);
            }
            engine.setVelocity(slot, 0.0F);
        } else {
            const SlotTuning tuned = slotTuning(slot, lowestSlot);
            // A held note that another note retunes moves to its new pitch;
            // a new one starts at its own.
            engine.setVoiceGlides(slot,
                                  tuning == kTuningJust && tunedNotes[slot] == voiceNotes[slot]);
            engine.setVoiceFrequency(slot, tuned.frequency);
            engine.setVoiceRatio(slot, tuned.ratio);
            engine.setVelocity(slot, static_cast<float>(voiceVelocities[slot] / 127.0));
            notesSeen = true;
            tunedNotes[slot] = voiceNotes[slot];
        }
    }
}
