/*
 * Opens one module file at construction and resolves its exports on demand, with a Windows and a
 * dlopen half that keep the same contract. A null handle marks a failed load: why then holds the
 * reason, entry() answers null and the destructor has nothing to unload.
 */
#include "module_library.h"

#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

// An exported symbol's address as the entry's type. Through memcpy because a
// cast between object and function pointers is only conditionally supported.
template <typename Symbol>
VstEntry asEntry(Symbol symbol) {
    VstEntry entry = nullptr;
    static_assert(sizeof entry == sizeof symbol);
    std::memcpy(&entry, &symbol, sizeof entry);
    return entry;
}

}  // namespace

#ifdef _WIN32

ModuleLibrary::ModuleLibrary(const std::string& path) {
    handle = LoadLibraryA(path.c_str());
    if (handle == nullptr) {
        why = "LoadLibrary failed with error " + std::to_string(GetLastError());
    }
}

ModuleLibrary::~ModuleLibrary() {
    if (handle != nullptr && !kept) {
        FreeLibrary(static_cast<HMODULE>(handle));
    }
}

VstEntry ModuleLibrary::entry(const char* name) const {
    if (handle == nullptr) {
        return nullptr;
    }
    return asEntry(GetProcAddress(static_cast<HMODULE>(handle), name));
}

#else

ModuleLibrary::ModuleLibrary(const std::string& path) {
    // RTLD_NOW makes an unresolved symbol fail here, with a reason to report, rather than at some
    // later call; RTLD_LOCAL keeps the module's symbols out of libraries loaded afterwards.
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        why = reason != nullptr ? reason : "unknown reason";
    }
}

ModuleLibrary::~ModuleLibrary() {
    if (handle != nullptr && !kept) {
        dlclose(handle);
    }
}

VstEntry ModuleLibrary::entry(const char* name) const {
    if (handle == nullptr) {
        return nullptr;
    }
    return asEntry(dlsym(handle, name));
}

#endif
