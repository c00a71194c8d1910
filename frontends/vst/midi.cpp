// The host's event lists: their MIDI messages are queued at their deltaFrames
// for the next processReplacing, which cuts its block there. Audio thread;
// nothing allocated.
#include "vst_template.h"

int32_t LumivoxVst2::processEvents(VstEvents* events) {
    if (events == nullptr || events->numEvents <= 0) {
        return 1;
    }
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
        const TimedMidi timed{
            midi->deltaFrames,
            {static_cast<uint8_t>(midi->midiData[0]), static_cast<uint8_t>(midi->midiData[1]),
             static_cast<uint8_t>(midi->midiData[2])}};
        pendingMidi.push(timed, [this](const TimedMidi& oldest) { deliver(oldest); });
    }
    return 1;
}

void LumivoxVst2::deliver(const TimedMidi& event) {
    core.handleMidi(event.bytes[0], event.bytes[1], event.bytes[2]);
}
