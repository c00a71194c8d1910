// MIDI notes: with MIDI off a note retunes the Note parameter; with it on, up
// to five held notes drive voices 0 to 4. Runs on the thread that delivers
// events (the audio thread); bounded work per event, nothing allocated.
#include <cmath>

#include "vst_template.h"

namespace {

constexpr int32_t kStatusNoteOff = 0x80;
constexpr int32_t kStatusNoteOn = 0x90;

}  // namespace

float noteFrequency(int32_t note) {
    const auto exponent = static_cast<float>((note - 69) * 100 / 1200.0);
    const auto power = static_cast<float>(std::pow(2.0, static_cast<double>(exponent)));
    return static_cast<float>(440.0 * static_cast<double>(power));
}

int32_t CVSTTemplate::processEvents(VstEvents* events) {
    if (events == nullptr || events->numEvents <= 0) {
        return 1;
    }
    const bool midiOn = paramValue(kParamMidi) != 0.0F;
    // The record declares two entries but the host's array holds numEvents;
    // indexing through a pointer says so to the bounds checks.
    VstEvent* const* list = events->events;
    for (int32_t i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = list[i];
        if (event == nullptr || event->type != kVstMidiType) {
            continue;
        }
        // Only the first three data bytes are read: hosts disagree on byteSize.
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
        const int32_t status = static_cast<unsigned char>(midi->midiData[0]) & 0xF0;
        if (status != kStatusNoteOn && status != kStatusNoteOff) {
            continue;
        }
        const int32_t note = midi->midiData[1] & 0x7F;
        const int32_t velocity = midi->midiData[2] & 0x7F;
        if (midiOn) {
            takeNote(status, note, velocity);
        } else {
            setParameterAutomated(kParamNote, normalizeValue(kParamNote, noteFrequency(note)));
        }
    }
    return 1;
}

void CVSTTemplate::takeNote(int32_t status, int32_t note, int32_t velocity) {
    if (status == kStatusNoteOff) {
        velocity = 0;  // from here on velocity 0 means release
    }
    int32_t free = kOverflowSlot;
    bool matched = false;
    for (int32_t slot = 0; slot < kNumVoiceSlots; ++slot) {
        if (voiceNotes[slot] == note) {
            if (velocity == 0) {
                voiceNotes[slot] = -1;
            }
            voiceVelocities[slot] = velocity;
            matched = true;
            break;
        }
        if (velocity != 0 && voiceNotes[slot] == -1 && slot < free) {
            free = slot;
        }
    }
    if (!matched) {
        voiceNotes[free] = note;
        voiceVelocities[free] = velocity;
    }
    updateVoicesFromNotes();
}

void CVSTTemplate::updateVoicesFromNotes() {
    for (int32_t slot = 0; slot < kNumVoiceSlots; ++slot) {
        if (voiceNotes[slot] == -1) {
            engine.setVoiceFrequency(slot, 0.0F);
            engine.velocities[slot] = 0.0F;
        } else {
            engine.setVoiceFrequency(slot, noteFrequency(voiceNotes[slot]));
            engine.velocities[slot] = static_cast<float>(voiceVelocities[slot] / 127.0);
            notesSeen = true;
        }
    }
}
