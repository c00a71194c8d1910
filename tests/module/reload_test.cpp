// Hosts that scan their plug-ins load, open, close and unload a module again
// and again in one process; each cycle must hand back what it took.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <malloc.h>

#include "module_host.h"

namespace {

using EntryPoint = AEffect* (*)(audioMasterCallback);

intptr_t VST_CALL scanningHost(AEffect* /*effect*/, int32_t opcode, int32_t /*index*/,
                               intptr_t /*value*/, void* /*ptr*/, float /*opt*/) {
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

void scanOnce(const std::string& path) {
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto entry = reinterpret_cast<EntryPoint>(dlsym(library, "VSTPluginMain"));
    ASSERT_NE(entry, nullptr);
    AEffect* effect = entry(&scanningHost);
    ASSERT_NE(effect, nullptr);
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0F);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0F);
    ASSERT_EQ(dlclose(library), 0);
}

TEST(ModuleReload, RepeatedScansLeaveTheHeapAsItWas) {
    // The module's own C++ runtime allocates a 71 KB exception pool on load;
    // left behind, forty scans kept 2.9 MB. The drawing library under the
    // editor's cairo leaves 12 KB of its own tables on every load of its own:
    // held loaded here, as a host with a window toolkit holds it, so that only
    // what the module itself leaves is measured.
    void* heldSystemLibrary = dlopen("libpixman-1.so.0", RTLD_NOW | RTLD_LOCAL);
    for (int i = 0; i < 5; ++i) {
        scanOnce(lumivoxModulePath());
    }
    const size_t before = mallinfo2().uordblks;
    for (int i = 0; i < 40; ++i) {
        scanOnce(lumivoxModulePath());
    }
    const size_t after = mallinfo2().uordblks;
    constexpr size_t kAllowance = size_t{64} * 1024;
    EXPECT_LT(after, before + kAllowance) << "heap in use grew from " << before << " to " << after;
    if (heldSystemLibrary != nullptr) {
        dlclose(heldSystemLibrary);
    }
}

}  // namespace
