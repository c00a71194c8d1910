// Loads the module with dlopen and dlsym; the module stays loaded until the
// process ends. Host thread.
#include <dlfcn.h>

#include "module_loader.h"

LoadedModule loadModule(const std::string& path) {
    LoadedModule loaded;
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        loaded.error = dlerror();
        return loaded;
    }
    void* entry = dlsym(module, "VSTPluginMain");
    void* alias = dlsym(module, "main");
    if (entry == nullptr || alias == nullptr) {
        loaded.error = "the module does not export both VSTPluginMain and main";
        return loaded;
    }
    loaded.entry = reinterpret_cast<effect_calls::EntryPoint>(entry);
    return loaded;
}
