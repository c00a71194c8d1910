#include "vst_module.h"

#include <sys/stat.h>

#include "identity.h"

namespace {

// Far more than any instrument has; a larger count is a broken record.
constexpr int32_t kMostChannels = 256;

// The path, once it names a file: a missing file deserves plainer words than
// the loader's.
const std::string& existingFile(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        throw ModuleError("module not found: '" + path + "'");
    }
    return path;
}

}  // namespace

VstModule::VstModule(const std::string& path) : library(existingFile(path)) {
    if (!library.loaded()) {
        throw ModuleError("cannot load module '" + path + "': " + library.error());
    }
    VstEntry entry = library.entry("VSTPluginMain");
    if (entry == nullptr) {
        entry = library.entry("main");  // what modules older than 2.4 export
    }
    if (entry == nullptr) {
        throw ModuleError("module '" + path + "' exports no VSTPluginMain");
    }
    effect = host.create(entry);
    if (effect == nullptr) {
        throw ModuleError("module '" + path + "': VSTPluginMain returned no effect");
    }
    if (effect->magic != kEffectMagic || effect->dispatcher == nullptr) {
        throw ModuleError("module '" + path + "': VSTPluginMain returned something that is not a VST effect");
    }
    if (effect->numInputs < 0 || effect->numInputs > kMostChannels || effect->numOutputs < 0 ||
        effect->numOutputs > kMostChannels) {
        throw ModuleError("module '" + path + "' declares " + std::to_string(effect->numInputs) + " inputs and " +
                          std::to_string(effect->numOutputs) + " outputs");
    }
    if ((effect->flags & effFlagsCanReplacing) == 0 || effect->processReplacing == nullptr) {
        throw ModuleError("module '" + path + "' cannot process replacing");
    }
    dispatch(effOpen);
}

VstModule::~VstModule() { dispatch(effClose); }

bool VstModule::isLumivox() const {
    return effect->uniqueID == identity::kUniqueId && effect->numParams == identity::kNumParameters;
}

intptr_t VstModule::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) const {
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

void VstModule::setSampleRate(double rate) {
    host.sampleRate = rate;
    dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
}

void VstModule::setBlockSize(int32_t frames) {
    host.blockSize = frames;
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

void VstModule::setParameter(int32_t index, float normalized) const { effect->setParameter(effect, index, normalized); }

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

void VstModule::watchAutomation(int32_t index) {
    watchedIndex = index;
    watchedFrom = host.calls.size();
}

AutomationWatch VstModule::automation() const {
    AutomationWatch watch{watchedIndex};
    for (size_t i = watchedFrom; i < host.calls.size(); ++i) {
        const HostCall& call = host.calls[i];
        if (call.opcode != audioMasterAutomate || call.index != watchedIndex || watchedIndex < 0) {
            continue;
        }
        if (watch.reports == 0) {
            watch.firstValue = call.opt;
        }
        watch.lastValue = call.opt;
        ++watch.reports;
    }
    return watch;
}

std::vector<uint8_t> VstModule::chunk() const {
    void* data = nullptr;
    const intptr_t size = dispatch(effGetChunk, 0, 0, &data);
    if (size <= 0 || data == nullptr) {
        return {};
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    return {bytes, bytes + size};
}

bool VstModule::setChunk(std::vector<uint8_t> bytes) const {
    return dispatch(effSetChunk, 0, static_cast<intptr_t>(bytes.size()), bytes.data()) == 1;
}
