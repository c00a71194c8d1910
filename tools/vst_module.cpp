#include "vst_module.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstring>

namespace {

using EntryPoint = AEffect* (*)(audioMasterCallback);

// The plug-in may call back from inside its entry, before the record that
// leads back to the host exists.
VstModule* moduleBeingLoaded = nullptr;

constexpr int32_t kLumivoxId = fourCharCode('Q', 'M', 'T', 'V');
constexpr int32_t kLumivoxParams = 12;
// Far more than any instrument has; a larger count is a broken record.
constexpr int32_t kMostChannels = 256;

}  // namespace

VstModule::VstModule(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        throw ModuleError("module not found: '" + path + "'");
    }
    library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = dlerror();
        throw ModuleError("cannot load module '" + path + "': " + (why != nullptr ? why : "unknown reason"));
    }
    void* symbol = dlsym(library, "VSTPluginMain");
    if (symbol == nullptr) {
        symbol = dlsym(library, "main");  // what modules older than 2.4 export
    }
    if (symbol == nullptr) {
        dlclose(library);
        throw ModuleError("module '" + path + "' exports no VSTPluginMain");
    }
    EntryPoint entry = nullptr;
    std::memcpy(&entry, &symbol, sizeof entry);
    moduleBeingLoaded = this;
    effect = entry(&VstModule::hostCallback);
    moduleBeingLoaded = nullptr;
    if (effect == nullptr) {
        dlclose(library);
        throw ModuleError("module '" + path + "': VSTPluginMain returned no effect");
    }
    if (effect->magic != kEffectMagic || effect->dispatcher == nullptr) {
        dlclose(library);
        throw ModuleError("module '" + path + "': VSTPluginMain returned something that is not a VST effect");
    }
    if (effect->numInputs < 0 || effect->numInputs > kMostChannels || effect->numOutputs < 0 ||
        effect->numOutputs > kMostChannels) {
        dlclose(library);
        throw ModuleError("module '" + path + "' declares " + std::to_string(effect->numInputs) + " inputs and " +
                          std::to_string(effect->numOutputs) + " outputs");
    }
    if ((effect->flags & effFlagsCanReplacing) == 0 || effect->processReplacing == nullptr) {
        dlclose(library);
        throw ModuleError("module '" + path + "' cannot process replacing");
    }
    effect->user = this;
    dispatch(effOpen);
}

VstModule::~VstModule() {
    dispatch(effClose);
    dlclose(library);
}

bool VstModule::isLumivox() const { return effect->uniqueID == kLumivoxId && effect->numParams == kLumivoxParams; }

intptr_t VST_CALL VstModule::hostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t /*value*/,
                                          void* /*ptr*/, float opt) {
    VstModule* host = effect != nullptr && effect->user != nullptr ? static_cast<VstModule*>(effect->user)
                                                                   : moduleBeingLoaded;
    switch (opcode) {
    case audioMasterVersion:
        return kVstVersion;
    case audioMasterAutomate:
        if (host != nullptr && index == host->watched.index) {
            AutomationWatch& w = host->watched;
            if (w.reports == 0) {
                w.firstValue = opt;
            }
            w.lastValue = opt;
            ++w.reports;
        }
        return 1;
    case audioMasterGetSampleRate:
        return host != nullptr ? static_cast<intptr_t>(host->sampleRate) : 0;
    case audioMasterGetBlockSize:
        return host != nullptr ? host->blockSize : 0;
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
    case audioMasterWantMidi:
    case audioMasterIOChanged:
        return 1;
    default:
        return 0;
    }
}

intptr_t VstModule::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) const {
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

void VstModule::setSampleRate(double rate) {
    sampleRate = rate;
    dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
}

void VstModule::setBlockSize(int32_t frames) {
    blockSize = frames;
    dispatch(effSetBlockSize, 0, frames);
}

void VstModule::resume() const {
    dispatch(effMainsChanged, 0, 1);
    dispatch(effStartProcess);
}

void VstModule::suspend() const {
    dispatch(effStopProcess);
    dispatch(effMainsChanged, 0, 0);
}

void VstModule::setParameter(int32_t index, float normalized) const {
    effect->setParameter(effect, index, normalized);
}

float VstModule::getParameter(int32_t index) const { return effect->getParameter(effect, index); }

std::string VstModule::text(int32_t opcode, int32_t index) const {
    // Far beyond the 8-character limit: plug-ins that overrun it are common.
    char buffer[256] = {};
    dispatch(opcode, index, 0, buffer);
    buffer[sizeof buffer - 1] = 0;
    return buffer;
}

std::string VstModule::parameterName(int32_t index) const { return text(effGetParamName, index); }
std::string VstModule::parameterLabel(int32_t index) const { return text(effGetParamLabel, index); }
std::string VstModule::parameterDisplay(int32_t index) const { return text(effGetParamDisplay, index); }

void VstModule::processReplacing(float** inputs, float** outputs, int32_t frames) const {
    effect->processReplacing(effect, inputs, outputs, frames);
}

void VstModule::processEvents(VstEvents* events) const { dispatch(effProcessEvents, 0, 0, events); }

void VstModule::watchAutomation(int32_t index) { watched = AutomationWatch{index}; }
