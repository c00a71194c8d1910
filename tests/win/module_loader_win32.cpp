// Loads the module with LoadLibrary and GetProcAddress; the module stays
// loaded until the process ends. Host thread.
#include <windows.h>

#include "module_loader.h"

LoadedModule loadModule(const std::string& path) {
    LoadedModule loaded;
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr) {
        loaded.error = "LoadLibrary failed with error " + std::to_string(GetLastError());
        return loaded;
    }
    FARPROC entry = GetProcAddress(module, "VSTPluginMain");
    FARPROC alias = GetProcAddress(module, "main");
    if (entry == nullptr || alias == nullptr) {
        loaded.error = "the module does not export both VSTPluginMain and main";
        return loaded;
    }
    if (entry != alias) {
        loaded.error = "main and VSTPluginMain are different functions";
        return loaded;
    }
    loaded.entry = reinterpret_cast<effect_calls::EntryPoint>(reinterpret_cast<void*>(entry));
    return loaded;
}
