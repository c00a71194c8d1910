// The effect's chunk: the instrument's whole state in its saved form. Hosts
// call both on their main thread, Ardour while audio keeps running; neither
// waits for the audio thread.
#include <span>

#include "vst_template.h"

int32_t LumivoxVst2::getChunk(void** data, bool /*isPreset*/) {
    if (data == nullptr) {
        return 0;
    }
    // The one program is the preset too: both answer the whole state.
    const std::span<const uint8_t> state = core.saveState();
    *data = const_cast<uint8_t*>(state.data());
    return static_cast<int32_t>(state.size());
}

int32_t LumivoxVst2::setChunk(void* data, int32_t byteSize, bool /*isPreset*/) {
    if (data == nullptr || byteSize <= 0) {
        return 0;
    }
    const std::span<const uint8_t> bytes(static_cast<const uint8_t*>(data),
                                         static_cast<size_t>(byteSize));
    return core.restoreState(bytes) ? 1 : 0;
}

void LumivoxVst2::reloadAll() {
    // Each value as automation, so that the host's own record of the
    // parameters follows, then a request to re-read what it shows.
    for (int32_t i = 0; i < kNumParams; ++i) {
        automate(i, getParameter(i));
    }
    callHost(audioMasterUpdateDisplay);
}

// The format has no word for a changed session of its own; hosts take a
// display update as the sign that the chunk changed.
void LumivoxVst2::stateChanged() { callHost(audioMasterUpdateDisplay); }
