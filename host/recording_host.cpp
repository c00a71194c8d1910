#include "recording_host.h"

#include <cstring>

namespace {

// The host creating an effect on this thread: the plug-in may call back
// before the host holds the record that leads back to it.
thread_local RecordingHost* hostBeingCreated = nullptr;

}  // namespace

AEffect* RecordingHost::create(VstEntry entry) {
    return createWith([entry](audioMasterCallback audioMaster) { return entry(audioMaster); });
}

AEffect* RecordingHost::createWith(const std::function<AEffect*(audioMasterCallback)>& make) {
    hostBeingCreated = this;
    AEffect* effect = make(&RecordingHost::callback);
    hostBeingCreated = nullptr;
    // Anything else is no effect record, and not written to.
    if (effect != nullptr && effect->magic == kEffectMagic) {
        effect->user = this;
    }
    return effect;
}

std::vector<HostCall> RecordingHost::callsOf(int32_t opcode) const {
    std::vector<HostCall> found;
    for (const HostCall& call : calls) {
        if (call.opcode == opcode) {
            found.push_back(call);
        }
    }
    return found;
}

intptr_t VST_CALL RecordingHost::callback(AEffect* effect, int32_t opcode, int32_t index,
                                          intptr_t value, void* ptr, float opt) {
    RecordingHost* host = effect != nullptr && effect->user != nullptr
                              ? static_cast<RecordingHost*>(effect->user)
                              : hostBeingCreated;
    if (host == nullptr) {
        return opcode == audioMasterVersion ? kVstVersion : 0;
    }
    host->calls.push_back({opcode, index, value, opt});
    switch (opcode) {
    case audioMasterVersion:
        return host->versionAnswer;
    case audioMasterGetSampleRate:
        return static_cast<intptr_t>(host->sampleRate);
    case audioMasterGetBlockSize:
        return host->blockSize;
    case audioMasterAutomate:
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
    case audioMasterWantMidi:
    case audioMasterIOChanged:
        return 1;
    case audioMasterSizeWindow:
        return host->resizesWindows ? 1 : 0;
    case audioMasterCanDo:
        return host->resizesWindows && ptr != nullptr &&
                       std::strcmp(static_cast<const char*>(ptr), "sizeWindow") == 0
                   ? 1
                   : 0;
    default:
        return 0;
    }
}
