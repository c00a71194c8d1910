// A test host that loads a plug-in module the way real hosts do: dlopen, the
// exported entry, the effect record and its dispatcher, nothing else. It
// records what the plug-in asks of the host (RecordingHost::calls).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "aeffect.h"
#include "module_library.h"
#include "recording_host.h"

class ModuleHost : public RecordingHost {
public:
    // Loads the module and creates one effect; check effect() for success.
    explicit ModuleHost(const std::string& modulePath, intptr_t hostVersion = kVstVersion);
    ~ModuleHost();
    ModuleHost(const ModuleHost&) = delete;
    ModuleHost& operator=(const ModuleHost&) = delete;
    ModuleHost(ModuleHost&&) = delete;
    ModuleHost& operator=(ModuleHost&&) = delete;

    AEffect* effect() const { return effectRecord; }
    const std::string& error() const { return loadError; }

    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0) const;
    void setParameter(int32_t index, float value) const;
    float getParameter(int32_t index) const;
    std::string text(int32_t opcode, int32_t index = 0) const;  // a text request, 256-byte buffer

    // Renders one block of stereo into left/right, from the given inputs.
    void process(std::vector<float>& left, std::vector<float>& right, int32_t frames,
                 const std::vector<float>* inLeft = nullptr,
                 const std::vector<float>* inRight = nullptr) const;
    void sendMidi(const std::vector<std::vector<uint8_t>>& messages) const;

private:
    ModuleLibrary library;
    AEffect* effectRecord = nullptr;
    std::string loadError;
};

// Where the build put the Lumivox module.
std::string lumivoxModulePath();
