// A plug-in module file loaded the way hosts load one (dlopen, or LoadLibrary
// on Windows) and its exported functions found by name. Host thread.
#pragma once

#include <string>

#include "aeffect.h"

// The signature of VSTPluginMain and of its older name main.
using VstEntry = AEffect*(VST_CALL*)(audioMasterCallback audioMaster);

class ModuleLibrary {
public:
    // Loads the file; loaded() says whether that worked and error() why not.
    explicit ModuleLibrary(const std::string& path);
    // Unloads the module unless keepUntilExit() was called.
    ~ModuleLibrary();
    ModuleLibrary(const ModuleLibrary&) = delete;
    ModuleLibrary& operator=(const ModuleLibrary&) = delete;

    [[nodiscard]] bool loaded() const { return handle != nullptr; }
    // The system's reason, as it words it.
    [[nodiscard]] const std::string& error() const { return why; }
    // The exported entry of that name, or null.
    [[nodiscard]] VstEntry entry(const char* name) const;
    // Some hosts never unload a module; effects made from it may then outlive
    // this object.
    void keepUntilExit() { kept = true; }

private:
    void* handle = nullptr;
    std::string why;
    bool kept = false;
};
