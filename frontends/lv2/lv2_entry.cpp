// The module's one export: the descriptor that hosts find by the plug-in's
// URI, and the C callbacks that lead into the instance. Each callback runs on
// the thread its LV2 threading class gives it.
#include <cstring>
#include <new>

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include "lv2_plugin.h"
#include "lv2_uris.h"

namespace {

LumivoxLv2* instanceOf(LV2_Handle handle) { return static_cast<LumivoxLv2*>(handle); }

const void* findFeature(const LV2_Feature* const* features, const char* uri) {
    if (features == nullptr) {
        return nullptr;
    }
    for (const LV2_Feature* const* f = features; *f != nullptr; ++f) {
        if (std::strcmp((*f)->URI, uri) == 0) {
            return (*f)->data;
        }
    }
    return nullptr;
}

LV2_Handle instantiate(const LV2_Descriptor* /*descriptor*/, double sampleRate,
                       const char* /*bundle*/, const LV2_Feature* const* features) {
    const auto* map = static_cast<const LV2_URID_Map*>(findFeature(features, LV2_URID__map));
    if (map == nullptr || !(sampleRate > 0.0)) {
        return nullptr;  // urid:map is required
    }
    auto* instance = new (std::nothrow) LumivoxLv2(sampleRate, *map);
    if (instance != nullptr) {
        instance->setWorker(
            static_cast<const LV2_Worker_Schedule*>(findFeature(features, LV2_WORKER__schedule)));
    }
    return instance;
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

LV2_Worker_Status work(LV2_Handle handle, LV2_Worker_Respond_Function respond,
                       LV2_Worker_Respond_Handle respondHandle, uint32_t size, const void* data) {
    return instanceOf(handle)->work(respond, respondHandle, size, data);
}

LV2_Worker_Status workResponse(LV2_Handle handle, uint32_t size, const void* body) {
    return instanceOf(handle)->workResponse(size, body);
}

const void* extensionData(const char* uri) {
    static const LV2_State_Interface stateInterface{save, restore};
    static const LV2_Worker_Interface workerInterface{work, workResponse, nullptr};
    if (uri != nullptr && std::strcmp(uri, LV2_STATE__interface) == 0) {
        return &stateInterface;
    }
    if (uri != nullptr && std::strcmp(uri, LV2_WORKER__interface) == 0) {
        return &workerInterface;
    }
    return nullptr;
}

const LV2_Descriptor kDescriptor{lv2_uris::kPlugin, instantiate, connectPort,  activate, run,
                                 nullptr,           cleanup,     extensionData};

}  // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return index == 0 ? &kDescriptor : nullptr;
}
