// The module's one export: the descriptor that hosts find by the plug-in's
// URI, and the C callbacks that lead into the instance. Each callback runs on
// the thread its LV2 threading class gives it.
#include <cstring>
#include <new>

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include "lv2_plugin.h"
#include "lv2_uris.h"

namespace {

LumivoxLv2* instanceOf(LV2_Handle handle) { return static_cast<LumivoxLv2*>(handle); }

const LV2_URID_Map* findMap(const LV2_Feature* const* features) {
    if (features == nullptr) {
        return nullptr;
    }
    for (const LV2_Feature* const* f = features; *f != nullptr; ++f) {
        if (std::strcmp((*f)->URI, LV2_URID__map) == 0) {
            return static_cast<const LV2_URID_Map*>((*f)->data);
        }
    }
    return nullptr;
}

LV2_Handle instantiate(const LV2_Descriptor* /*descriptor*/, double sampleRate,
                       const char* /*bundle*/, const LV2_Feature* const* features) {
    const LV2_URID_Map* map = findMap(features);
    if (map == nullptr || !(sampleRate > 0.0)) {
        return nullptr;  // urid:map is required
    }
    return new (std::nothrow) LumivoxLv2(sampleRate, *map);
}

void connectPort(LV2_Handle handle, uint32_t port, void* data) {
    instanceOf(handle)->connectPort(port, data);
}

void activate(LV2_Handle handle) { instanceOf(handle)->activate(); }

void run(LV2_Handle handle, uint32_t frames) { instanceOf(handle)->run(frames); }

void cleanup(LV2_Handle handle) { delete instanceOf(handle); }

LV2_State_Status save(LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state,
                      uint32_t /*flags*/, const LV2_Feature* const* /*features*/) {
    return instanceOf(handle)->save(store, state);
}

LV2_State_Status restore(LV2_Handle handle, LV2_State_Retrieve_Function retrieve,
                         LV2_State_Handle state, uint32_t /*flags*/,
                         const LV2_Feature* const* /*features*/) {
    return instanceOf(handle)->restore(retrieve, state);
}

const void* extensionData(const char* uri) {
    static const LV2_State_Interface stateInterface{save, restore};
    if (uri != nullptr && std::strcmp(uri, LV2_STATE__interface) == 0) {
        return &stateInterface;
    }
    return nullptr;
}

const LV2_Descriptor kDescriptor{lv2_uris::kPlugin, instantiate, connectPort,  activate, run,
                                 nullptr,           cleanup,     extensionData};

}  // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return index == 0 ? &kDescriptor : nullptr;
}
