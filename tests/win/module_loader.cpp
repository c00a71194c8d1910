// Loads the module by file name and finds its entry by exported name, as a
// host does; the module stays loaded until the process ends. Host thread.
#include "module_loader.h"

#include "module_library.h"

LoadedModule loadModule(const std::string& path) {
    LoadedModule loaded;
    ModuleLibrary library(path);
    if (!library.loaded()) {
        loaded.error = library.error();
        return loaded;
    }
    library.keepUntilExit();
    const VstEntry entry = library.entry("VSTPluginMain");
    const VstEntry alias = library.entry("main");
    if (entry == nullptr || alias == nullptr) {
        loaded.error = "the module does not export both VSTPluginMain and main";
        return loaded;
    }
#if defined(_WIN32)
    // The module-definition file makes main an alias of the entry.
    if (entry != alias) {
        loaded.error = "main and VSTPluginMain are different functions";
        return loaded;
    }
#endif
    loaded.entry = entry;
    return loaded;
}
