// The module's load entry: keeps the module handle that resources are loaded
// from. Called by the Windows loader with its loader lock held, so it does
// nothing but store the handle.
#include "module_instance.h"

namespace {

HINSTANCE loadedInstance = nullptr;

}  // namespace

HINSTANCE moduleInstance() { return loadedInstance; }

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) {
        loadedInstance = instance;
        // The module keeps no per-thread state: spare every thread start a call.
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}
