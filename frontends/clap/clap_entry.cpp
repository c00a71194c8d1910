// The module's one export, clap_entry: its plugin factory with the one
// plug-in's descriptor, and the plug-in's C functions that lead into the
// instance. The entry and the factory may be called from any thread; each
// plug-in function runs on the thread CLAP gives it.
#include <clap/entry.h>
#include <clap/plugin-factory.h>

#include <cstring>

#include "clap_plugin.h"
#include "identity.h"

namespace {

const char* kFeatures[]{CLAP_PLUGIN_FEATURE_INSTRUMENT, CLAP_PLUGIN_FEATURE_SYNTHESIZER,
                        CLAP_PLUGIN_FEATURE_STEREO, nullptr};

const clap_plugin_descriptor_t kDescriptor{
    CLAP_VERSION_INIT,
    identity::kClapId,
    identity::kEffectName,
    identity::kVendorName,
    "",
    "",
    "",
    LUMIVOX_VERSION_TEXT,
    "A chord of up to five voices, each the sum of five harmonics at levels you set",
    kFeatures};

bool pluginInit(const clap_plugin_t* plugin) {
    LumivoxClap* self = LumivoxClap::from(plugin);
    return self != nullptr && self->init();
}

void pluginDestroy(const clap_plugin_t* plugin) { delete LumivoxClap::from(plugin); }

bool pluginActivate(const clap_plugin_t* plugin, double sampleRate, uint32_t /*minFrames*/,
                    uint32_t /*maxFrames*/) {
    LumivoxClap* self = LumivoxClap::from(plugin);
    return self != nullptr && self->activate(sampleRate);
}

void pluginDeactivate(const clap_plugin_t* plugin) {
    if (LumivoxClap* self = LumivoxClap::from(plugin)) {
        self->deactivate();
    }
}

bool pluginStartProcessing(const clap_plugin_t* plugin) {
    return LumivoxClap::from(plugin) != nullptr;
}

void pluginStopProcessing(const clap_plugin_t* /*plugin*/) {}

void pluginReset(const clap_plugin_t* plugin) {
    if (LumivoxClap* self = LumivoxClap::from(plugin)) {
        self->reset();
    }
}

clap_process_status pluginProcess(const clap_plugin_t* plugin, const clap_process_t* process) {
    LumivoxClap* self = LumivoxClap::from(plugin);
    if (self == nullptr || process == nullptr) {
        return CLAP_PROCESS_ERROR;
    }
    return self->process(*process);
}

const void* pluginExtension(const clap_plugin_t* plugin, const char* id) {
    LumivoxClap* self = LumivoxClap::from(plugin);
    return self != nullptr ? self->extension(id) : nullptr;
}

void pluginOnMainThread(const clap_plugin_t* /*plugin*/) {}

const clap_plugin_t kCallbacks{nullptr,
                               nullptr,
                               pluginInit,
                               pluginDestroy,
                               pluginActivate,
                               pluginDeactivate,
                               pluginStartProcessing,
                               pluginStopProcessing,
                               pluginReset,
                               pluginProcess,
                               pluginExtension,
                               pluginOnMainThread};

uint32_t factoryCount(const clap_plugin_factory_t* /*factory*/) { return 1; }

const clap_plugin_descriptor_t* factoryDescriptor(const clap_plugin_factory_t* /*factory*/,
                                                  uint32_t index) {
    return index == 0 ? &kDescriptor : nullptr;
}

const clap_plugin_t* factoryCreate(const clap_plugin_factory_t* /*factory*/,
                                   const clap_host_t* host, const char* id) {
    if (host == nullptr || id == nullptr || std::strcmp(id, kDescriptor.id) != 0 ||
        !clap_version_is_compatible(host->clap_version)) {
        return nullptr;
    }
    // Nothing thrown crosses into the host.
    try {
        return (new LumivoxClap(host, kCallbacks, &kDescriptor))->plugin();
    } catch (...) {
        return nullptr;
    }
}

const clap_plugin_factory_t kFactory{factoryCount, factoryDescriptor, factoryCreate};

bool entryInit(const char* /*path*/) { return true; }

void entryDeinit() {}

const void* entryFactory(const char* id) {
    return id != nullptr && std::strcmp(id, CLAP_PLUGIN_FACTORY_ID) == 0 ? &kFactory : nullptr;
}

}  // namespace

extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry{CLAP_VERSION_INIT, entryInit,
                                                            entryDeinit, entryFactory};
