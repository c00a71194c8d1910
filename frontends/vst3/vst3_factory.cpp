// The module's factory and its exports: GetPluginFactory, and the entry and
// exit calls that hosts make on loading and unloading the module
// (ModuleEntry and ModuleExit on Linux, InitDll and ExitDll on Windows).
// The factory offers one class, the instrument. Any thread the host loads on.
#include <algorithm>
#include <iterator>
#include <new>

#include "identity.h"
#include "vst3_component.h"
#include "vst3_identity.h"

// On Windows the module-definition file names the exports.
#if defined(_WIN32)
#define LUMIVOX_VST3_EXPORT extern "C"
#else
#define LUMIVOX_VST3_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

constexpr int32_t kUnicodeFactory = 0x10;
using vst3_identity::kCategory;
using vst3_identity::kManyInstances;
using vst3_identity::kSdkVersion;
using vst3_identity::kSubCategories;
using vst3_identity::kUrl;

using vst3_com::copyText;
using vst3_com::toUtf16;

struct FactoryCalls {
    static v3_result V3_API queryInterface(void* self, const v3_tuid iid, void** obj) {
        if (obj == nullptr) {
            return V3_INVALID_ARG;
        }
        using vst3_com::sameId;
        if (sameId(iid, v3_funknown_iid) || sameId(iid, v3_plugin_factory_iid) ||
            sameId(iid, v3_plugin_factory_2_iid) || sameId(iid, v3_plugin_factory_3_iid)) {
            *obj = self;
            return V3_OK;
        }
        *obj = nullptr;
        return V3_NO_INTERFACE;
    }
    // The factory lives as long as the module.
    static uint32_t V3_API addRef(void* /*self*/) { return 1; }
    static uint32_t V3_API release(void* /*self*/) { return 1; }

    static v3_result V3_API factoryInfo(void* /*self*/, v3_factory_info* info) {
        if (info == nullptr) {
            return V3_INVALID_ARG;
        }
        *info = v3_factory_info{};
        copyText(info->vendor, identity::kVendorName, sizeof(info->vendor));
        copyText(info->url, kUrl, sizeof(info->url));
        info->flags = kUnicodeFactory;
        return V3_OK;
    }
    static int32_t V3_API classCount(void* /*self*/) { return 1; }

    static v3_result V3_API classInfo(void* /*self*/, int32_t index, v3_class_info* info) {
        if (info == nullptr || index != 0) {
            return V3_INVALID_ARG;
        }
        *info = v3_class_info{};
        std::copy_n(LumivoxVst3::kClassId, sizeof(v3_tuid), info->class_id);
        info->cardinality = kManyInstances;
        copyText(info->category, kCategory, sizeof(info->category));
        copyText(info->name, identity::kEffectName, sizeof(info->name));
        return V3_OK;
    }

    static v3_result V3_API createInstance(void* /*self*/, const v3_tuid classId, const v3_tuid iid,
                                           void** instance) {
        if (instance == nullptr) {
            return V3_INVALID_ARG;
        }
        *instance = nullptr;
        if (!vst3_com::sameId(classId, LumivoxVst3::kClassId)) {
            return V3_NO_INTERFACE;
        }
        auto* component = new (std::nothrow) LumivoxVst3();
        if (component == nullptr) {
            return V3_NOMEM;
        }
        const v3_result result = component->queryInterface(iid, instance);
        component->release();  // the interface asked for holds it, or nothing does
        return result;
    }

    static v3_result V3_API classInfo2(void* self, int32_t index, v3_class_info_2* info) {
        v3_class_info first{};
        if (info == nullptr || classInfo(self, index, &first) != V3_OK) {
            return V3_INVALID_ARG;
        }
        *info = v3_class_info_2{};
        std::copy_n(first.class_id, sizeof(v3_tuid), info->class_id);
        info->cardinality = first.cardinality;
        copyText(info->category, first.category, sizeof(info->category));
        copyText(info->name, first.name, sizeof(info->name));
        copyText(info->sub_categories, kSubCategories, sizeof(info->sub_categories));
        copyText(info->vendor, identity::kVendorName, sizeof(info->vendor));
        copyText(info->version, LUMIVOX_VERSION, sizeof(info->version));
        copyText(info->sdk_version, kSdkVersion, sizeof(info->sdk_version));
        return V3_OK;
    }

    static v3_result V3_API classInfoUtf16(void* self, int32_t index, v3_class_info_3* info) {
        v3_class_info_2 narrow{};
        if (info == nullptr || classInfo2(self, index, &narrow) != V3_OK) {
            return V3_INVALID_ARG;
        }
        *info = v3_class_info_3{};
        std::copy_n(narrow.class_id, sizeof(v3_tuid), info->class_id);
        info->cardinality = narrow.cardinality;
        copyText(info->category, narrow.category, sizeof(info->category));
        toUtf16(narrow.name, info->name, std::size(info->name));
        copyText(info->sub_categories, narrow.sub_categories, sizeof(info->sub_categories));
        toUtf16(narrow.vendor, info->vendor, std::size(info->vendor));
        toUtf16(narrow.version, info->version, std::size(info->version));
        toUtf16(narrow.sdk_version, info->sdk_version, std::size(info->sdk_version));
        return V3_OK;
    }

    static v3_result V3_API setHostContext(void* /*self*/, v3_funknown** /*host*/) { return V3_OK; }
};

const v3_plugin_factory_cpp kFactoryTable{
    {FactoryCalls::queryInterface, FactoryCalls::addRef, FactoryCalls::release},
    {FactoryCalls::factoryInfo, FactoryCalls::classCount, FactoryCalls::classInfo,
     FactoryCalls::createInstance},
    {FactoryCalls::classInfo2},
    {FactoryCalls::classInfoUtf16, FactoryCalls::setHostContext}};

// The factory object: a pointer to its table, as every interface pointer is.
const void* const kFactory = &kFactoryTable;

}  // namespace

LUMIVOX_VST3_EXPORT void* V3_API GetPluginFactory() { return const_cast<const void**>(&kFactory); }

#if defined(_WIN32)
LUMIVOX_VST3_EXPORT bool InitDll() { return true; }
LUMIVOX_VST3_EXPORT bool ExitDll() { return true; }
#else
LUMIVOX_VST3_EXPORT bool ModuleEntry(void* /*library*/) { return true; }
LUMIVOX_VST3_EXPORT bool ModuleExit() { return true; }
#endif
