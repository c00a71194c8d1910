// The host end of a module's callback: answers as a plain host does and
// records every call the plug-in makes, in order, for the program to look
// at. Called on whichever thread the plug-in calls from; the programs that
// use it read the record on that same thread, between calls into the effect.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "aeffect.h"
#include "module_library.h"

struct HostCall {
    int32_t opcode;
    int32_t index;
    intptr_t value;
    float opt;
};

class RecordingHost {
public:
    RecordingHost() = default;
    ~RecordingHost() = default;
    // Effects made here hold its address.
    RecordingHost(const RecordingHost&) = delete;
    RecordingHost& operator=(const RecordingHost&) = delete;
    RecordingHost(RecordingHost&&) = delete;
    RecordingHost& operator=(RecordingHost&&) = delete;

    // Makes an effect through the entry, with this host's callback, and ties
    // the effect (when it carries the effect magic) to this host. Calls the
    // plug-in makes from inside its entry, before the effect exists, are
    // recorded here too.
    AEffect* create(VstEntry entry);
    // The same, for a host that calls the entry its own way: make receives
    // the callback to hand over.
    AEffect* createWith(const std::function<AEffect*(audioMasterCallback)>& make);

    [[nodiscard]] std::vector<HostCall> callsOf(int32_t opcode) const;

    std::vector<HostCall> calls;  // everything the plug-in asked, in order
    // What the host answers about itself.
    intptr_t versionAnswer = kVstVersion;
    double sampleRate = 44100.0;
    int32_t blockSize = 512;
    // Whether it says it resizes plug-in windows (canDo "sizeWindow") and
    // takes audioMasterSizeWindow; its calls are recorded either way
    // (index: the width, value: the height).
    bool resizesWindows = false;

private:
    static intptr_t VST_CALL callback(AEffect* effect, int32_t opcode, int32_t index,
                                      intptr_t value, void* ptr, float opt);
};
