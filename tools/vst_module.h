// One VST 2.4 module loaded as a host loads it: dlopen, the exported entry,
// then only the effect record and its dispatcher. The host side of the
// conversation records what the plug-in reports, so that the tool can tell
// what automation of Volume it saw. Everything runs on the tool's one thread.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "aeffect.h"
#include "module_library.h"
#include "recording_host.h"

struct ModuleError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What the plug-in reported through audioMasterAutomate for one parameter.
struct AutomationWatch {
    int32_t index = -1;  // the watched parameter, -1 for none
    int reports = 0;
    float firstValue = 0.0F;
    float lastValue = 0.0F;
};

class VstModule {
public:
    // Throws ModuleError when the file is missing or unloadable, exports no
    // entry, or the entry gives no valid effect.
    explicit VstModule(const std::string& path);
    ~VstModule();
    VstModule(const VstModule&) = delete;
    VstModule& operator=(const VstModule&) = delete;

    int32_t numParams() const { return effect->numParams; }
    int32_t numOutputs() const { return effect->numOutputs; }
    int32_t numInputs() const { return effect->numInputs; }
    bool isLumivox() const;

    void setSampleRate(double rate);
    void setBlockSize(int32_t frames);
    void resume() const;
    void suspend() const;

    void setParameter(int32_t index, float normalized) const;
    float getParameter(int32_t index) const;
    std::string parameterName(int32_t index) const;
    std::string parameterLabel(int32_t index) const;
    std::string parameterDisplay(int32_t index) const;

    // The effect's chunk (its saved state), and restoring one: whether the
    // effect took it.
    std::vector<uint8_t> chunk() const;
    bool setChunk(std::vector<uint8_t> bytes) const;

    void processReplacing(float** inputs, float** outputs, int32_t frames) const;
    void processEvents(VstEvents* events) const;

    // Counts the automation the plug-in reports for one parameter from now on.
    void watchAutomation(int32_t index);
    AutomationWatch automation() const;

private:
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0F) const;
    std::string text(int32_t opcode, int32_t index) const;

    ModuleLibrary library;
    RecordingHost host;
    AEffect* effect = nullptr;
    int32_t watchedIndex = -1;
    size_t watchedFrom = 0;  // the first call recorded since watching began
};
