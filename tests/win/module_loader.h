// Loads a plug-in module and finds its entry, as a host does: by file name and
// exported symbol only. Host thread.
#pragma once

#include <string>

#include "effect_calls.h"

struct LoadedModule {
    effect_calls::EntryPoint entry = nullptr;
    std::string error;  // why entry is null
};

// Requires both exported names; on Windows they must also be one function, as
// the module-definition alias makes them.
LoadedModule loadModule(const std::string& path);
