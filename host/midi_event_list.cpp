#include "midi_event_list.h"

#include <algorithm>

namespace {

static_assert(sizeof(uintptr_t) == sizeof(void*));  // a word holds an event pointer
static_assert(offsetof(VstEvents, events) % sizeof(uintptr_t) == 0);
constexpr size_t kHeaderWords = offsetof(VstEvents, events) / sizeof(uintptr_t);
// The declared array's two entries are part of the record even when unused.
constexpr size_t kDeclaredEntries = 2;

}  // namespace

void MidiEventList::add(const std::array<uint8_t, 3>& bytes, int32_t deltaFrames) {
    VstMidiEvent event{};
    event.type = kVstMidiType;
    event.byteSize = sizeof(VstMidiEvent);
    event.deltaFrames = deltaFrames;
    for (size_t b = 0; b < bytes.size(); ++b) {
        event.midiData[b] = static_cast<char>(bytes[b]);
    }
    midi.push_back(event);
}

VstEvents* MidiEventList::events() {
    storage.assign(kHeaderWords + std::max(midi.size(), kDeclaredEntries), 0);
    auto* list = reinterpret_cast<VstEvents*>(storage.data());
    list->numEvents = static_cast<int32_t>(midi.size());
    // Written as words of the storage rather than through the declared
    // two-entry array, which the later entries lie beyond.
    for (size_t i = 0; i < midi.size(); ++i) {
        storage[kHeaderWords + i] = reinterpret_cast<uintptr_t>(&midi[i]);
    }
    return list;
}
