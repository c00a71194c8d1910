#include "module_host.h"

#include <dlfcn.h>

namespace {

using EntryPoint = AEffect* (*)(audioMasterCallback);

// The host object that is creating an effect: the plug-in may call back
// before the host has the record in hand to mark it.
thread_local ModuleHost* hostBeingLoaded = nullptr;

}  // namespace

std::string lumivoxModulePath() { return LUMIVOX_MODULE_PATH; }

ModuleHost::ModuleHost(const std::string& modulePath, intptr_t hostVersion)
    : versionAnswer(hostVersion) {
    library = dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        loadError = dlerror();
        return;
    }
    auto entry = reinterpret_cast<EntryPoint>(dlsym(library, "VSTPluginMain"));
    if (entry == nullptr) {
        loadError = "no VSTPluginMain";
        return;
    }
    hostBeingLoaded = this;
    effectRecord = entry(&ModuleHost::callback);
    hostBeingLoaded = nullptr;
    if (effectRecord == nullptr) {
        loadError = "the entry returned no effect";
        return;
    }
    effectRecord->user = this;
    dispatch(effOpen);
}

ModuleHost::~ModuleHost() {
    if (effectRecord != nullptr) {
        dispatch(effClose);
    }
    if (library != nullptr) {
        dlclose(library);
    }
}

intptr_t VST_CALL ModuleHost::callback(AEffect* effect, int32_t opcode, int32_t index,
                                       intptr_t value, void* /*ptr*/, float opt) {
    ModuleHost* host = effect != nullptr && effect->user != nullptr
                           ? static_cast<ModuleHost*>(effect->user)
                           : hostBeingLoaded;
    if (host == nullptr) {
        return opcode == audioMasterVersion ? kVstVersion : 0;
    }
    host->calls.push_back({opcode, index, value, opt});
    switch (opcode) {
    case audioMasterVersion:
        return host->versionAnswer;
    case audioMasterAutomate:
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
    case audioMasterWantMidi:
        return 1;
    default:
        return 0;
    }
}

intptr_t ModuleHost::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                              float opt) const {
    return effectRecord->dispatcher(effectRecord, opcode, index, value, ptr, opt);
}

void ModuleHost::setParameter(int32_t index, float value) const {
    effectRecord->setParameter(effectRecord, index, value);
}

float ModuleHost::getParameter(int32_t index) const {
    return effectRecord->getParameter(effectRecord, index);
}

std::string ModuleHost::text(int32_t opcode, int32_t index) const {
    char buffer[256] = {};
    dispatch(opcode, index, 0, buffer);
    return buffer;
}

void ModuleHost::process(std::vector<float>& left, std::vector<float>& right, int32_t frames,
                         const std::vector<float>* inLeft, const std::vector<float>* inRight) const {
    const auto size = static_cast<size_t>(frames > 0 ? frames : 0);
    left.resize(size);
    right.resize(size);
    std::vector<float> silenceLeft(size), silenceRight(size);
    float* inputs[2] = {inLeft != nullptr ? const_cast<float*>(inLeft->data()) : silenceLeft.data(),
                        inRight != nullptr ? const_cast<float*>(inRight->data()) : silenceRight.data()};
    float* outputs[2] = {left.data(), right.data()};
    effectRecord->processReplacing(effectRecord, inputs, outputs, frames);
}

void ModuleHost::sendMidi(const std::vector<std::vector<uint8_t>>& messages) const {
    std::vector<VstMidiEvent> midi(messages.size());
    for (size_t i = 0; i < messages.size(); ++i) {
        midi[i].type = kVstMidiType;
        midi[i].byteSize = sizeof(VstMidiEvent);
        for (size_t b = 0; b < messages[i].size() && b < 3; ++b) {
            midi[i].midiData[b] = static_cast<char>(messages[i][b]);
        }
    }
    // VstEvents ends in a two-entry array that really holds numEvents pointers.
    std::vector<uintptr_t> storage(2 + messages.size() + 2);
    auto* list = reinterpret_cast<VstEvents*>(storage.data());
    list->numEvents = static_cast<int32_t>(messages.size());
    for (size_t i = 0; i < messages.size(); ++i) {
        list->events[i] = reinterpret_cast<VstEvent*>(&midi[i]);
    }
    dispatch(effProcessEvents, 0, 0, list);
}

std::vector<HostCall> ModuleHost::callsOf(int32_t opcode) const {
    std::vector<HostCall> found;
    for (const HostCall& c : calls) {
        if (c.opcode == opcode) {
            found.push_back(c);
        }
    }
    return found;
}
