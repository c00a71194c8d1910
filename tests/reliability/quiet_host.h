// A host for the reliability tests: answers as a 2.4 host and only counts what
// the effect asks, with atomics, so that any thread may call it and nothing is
// allocated. Makes effects directly from the effect object, as the module does.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "vst_template.h"

struct QuietHost {
    static intptr_t VST_CALL callback(AEffect* /*effect*/, int32_t opcode, int32_t /*index*/,
                                      intptr_t /*value*/, void* /*ptr*/, float /*opt*/) {
        switch (opcode) {
        case audioMasterVersion:
            return kVstVersion;
        case audioMasterAutomate:
            automations.fetch_add(1, std::memory_order_relaxed);
            return 1;
        default:
            return 0;
        }
    }

    static std::unique_ptr<LumivoxVst2> makeEffect(EditorFactory makeEditor = nullptr) {
        auto effect = std::make_unique<LumivoxVst2>(&QuietHost::callback, makeEditor);
        AEffect* record = effect->getAeffect();
        record->dispatcher(record, effOpen, 0, 0, nullptr, 0.0F);
        record->dispatcher(record, effSetSampleRate, 0, 0, nullptr, 44100.0F);
        record->dispatcher(record, effSetBlockSize, 0, 64, nullptr, 0.0F);
        record->dispatcher(record, effMainsChanged, 0, 1, nullptr, 0.0F);
        return effect;
    }

    static inline std::atomic<int64_t> automations{0};
};

// One block's worth of MIDI events in the shape hosts pass them: the list's
// trailing array really holds `count` pointers. Filled and sent without
// allocating, so that it may be built on the audio thread.
template <int Capacity>
struct MidiBlock {
    struct List {
        int32_t numEvents;
        intptr_t reserved;
        VstEvent* events[Capacity];
    };
    List list{};
    VstMidiEvent midi[Capacity]{};

    void clear() { list.numEvents = 0; }
    bool add(uint8_t status, uint8_t data1, uint8_t data2, int32_t deltaFrames = 0) {
        if (list.numEvents >= Capacity) {
            return false;
        }
        VstMidiEvent& event = midi[list.numEvents];
        event = VstMidiEvent{};
        event.type = kVstMidiType;
        event.byteSize = sizeof(VstMidiEvent);
        event.deltaFrames = deltaFrames;
        event.midiData[0] = static_cast<char>(status);
        event.midiData[1] = static_cast<char>(data1);
        event.midiData[2] = static_cast<char>(data2);
        list.events[list.numEvents++] = reinterpret_cast<VstEvent*>(&event);
        return true;
    }
    VstEvents* events() { return reinterpret_cast<VstEvents*>(&list); }
};
