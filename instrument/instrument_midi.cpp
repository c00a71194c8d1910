// MIDI notes and controllers: with MIDI off a note retunes the Note parameter
// and controllers do nothing; with it on, up to five held notes drive voices 0
// to 4, the sustain pedal holds their note-offs back, and All Sound Off and
// All Notes Off release them. With a smoothing time a released slot fades out
// at its pitch, and is free again once it is silent. Runs on the thread that
// delivers events (the audio thread); bounded work per event, nothing
// allocated.
#include <cmath>

#include "instrument.h"
#include "midi_messages.h"

namespace {

constexpr int32_t kSustainDownFrom = 64;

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
    } else {
        setParameterAutomated(kParamNote, normalizeValue(kParamNote, noteFrequency(note)));
    }
}

void Instrument::takeNote(int32_t status, int32_t note, int32_t velocity) {
    if (status == midi::kNoteOff) {
        velocity = 0;  // from here on velocity 0 means release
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
    const float frequency = noteFrequency(note);
    int32_t quietest = kOverflowSlot;
    for (int32_t slot = 0; slot < kNumVoiceSlots; ++slot) {
        if (voiceNotes[slot] != -1 || slotFaded(slot)) {
            continue;
        }
        if (engine.voiceFrequency(slot) == frequency) {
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

void Instrument::updateVoicesFromNotes() {
    for (int32_t slot = 0; slot < kNumVoiceSlots; ++slot) {
        if (voiceNotes[slot] == -1) {
            // A fading slot keeps its pitch until it is taken again.
            if (engine.smoothTime() == 0.0F) {
                engine.setVoiceFrequency(slot, 0.0F);
            }
            engine.setVelocity(slot, 0.0F);
        } else {
            engine.setVoiceFrequency(slot, noteFrequency(voiceNotes[slot]));
            engine.setVelocity(slot, static_cast<float>(voiceVelocities[slot] / 127.0));
            notesSeen = true;
        }
    }
}
