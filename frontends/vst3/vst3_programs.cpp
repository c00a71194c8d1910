// The program list of the factory presets, and IUnitInfo of the instance,
// which offers it: one root unit with one list. UI thread for the interface.
#include "vst3_programs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "factory_presets.h"
#include "vst3_component.h"

namespace vst3_programs {

int32_t count() { return static_cast<int32_t>(factoryPresets().size()); }

const char* name(int32_t program) {
    if (program < 0 || program >= count()) {
        return nullptr;
    }
    return factoryPresets()[static_cast<size_t>(program)].label;
}

int32_t programOf(double normalized) {
    const int32_t steps = count() - 1;
    if (steps <= 0 || !(normalized > 0.0)) {
        return 0;
    }
    return static_cast<int32_t>(std::lround(std::min(normalized, 1.0) * steps));
}

double valueOf(int32_t program) {
    const int32_t steps = count() - 1;
    return steps <= 0 ? 0.0 : static_cast<double>(std::clamp(program, 0, steps)) / steps;
}

std::optional<int32_t> programNamed(const char* text) {
    for (int32_t program = 0; text != nullptr && program < count(); ++program) {
        if (std::strcmp(text, name(program)) == 0) {
            return program;
        }
    }
    return std::nullopt;
}

}  // namespace vst3_programs

namespace {

constexpr const char* kListName = "Factory Presets";
constexpr const char* kUnitName = "Root";
constexpr int32_t kNoParent = -1;

}  // namespace

struct UnitInfoCalls : PluginBaseCalls {
    static int32_t V3_API unitCount(void* /*face*/) { return 1; }
    static v3_result V3_API unitInfo(void* /*face*/, int32_t index, v3_unit_info* info) {
        if (info == nullptr || index != 0) {
            return V3_INVALID_ARG;
        }
        *info = v3_unit_info{};
        info->id = vst3_programs::kRootUnit;
        info->parent_unit_id = kNoParent;
        vst3_com::toUtf16(kUnitName, info->name, std::size(info->name));
        info->program_list_id = vst3_programs::kListId;
        return V3_OK;
    }
    static int32_t V3_API listCount(void* /*face*/) { return 1; }
    static v3_result V3_API listInfo(void* /*face*/, int32_t index, v3_program_list_info* info) {
        if (info == nullptr || index != 0) {
            return V3_INVALID_ARG;
        }
        *info = v3_program_list_info{};
        info->id = vst3_programs::kListId;
        vst3_com::toUtf16(kListName, info->name, std::size(info->name));
        info->programCount = vst3_programs::count();
        return V3_OK;
    }
    static v3_result V3_API programName(void* /*face*/, int32_t list, int32_t program,
                                        v3_str_128 name) {
        const char* text = vst3_programs::name(program);
        if (name == nullptr || list != vst3_programs::kListId || text == nullptr) {
            return V3_INVALID_ARG;
        }
        vst3_com::toUtf16(text, name, 128);
        return V3_OK;
    }
    static v3_result V3_API programInfo(void* /*face*/, int32_t /*list*/, int32_t /*program*/,
                                        const char* /*attribute*/, v3_str_128 /*value*/) {
        return V3_FALSE;
    }
    static v3_result V3_API hasPitchNames(void* /*face*/, int32_t /*list*/, int32_t /*program*/) {
        return V3_FALSE;
    }
    static v3_result V3_API pitchName(void* /*face*/, int32_t /*list*/, int32_t /*program*/,
                                      int16_t /*pitch*/, v3_str_128 /*name*/) {
        return V3_FALSE;
    }
    static int32_t V3_API selectedUnit(void* /*face*/) { return vst3_programs::kRootUnit; }
    static v3_result V3_API selectUnit(void* /*face*/, int32_t unit) {
        return unit == vst3_programs::kRootUnit ? V3_OK : V3_FALSE;
    }
    static v3_result V3_API unitByBus(void* /*face*/, int32_t /*type*/, int32_t /*direction*/,
                                      int32_t /*bus*/, int32_t /*channel*/, int32_t* unit) {
        if (unit == nullptr) {
            return V3_INVALID_ARG;
        }
        *unit = vst3_programs::kRootUnit;
        return V3_OK;
    }
    // A program's data from the host: the presets are the plug-in's own.
    static v3_result V3_API setProgramData(void* /*face*/, int32_t /*listOrUnit*/,
                                           int32_t /*program*/, v3_bstream** /*data*/) {
        return V3_FALSE;
    }
};

const v3_unit_information_cpp vst3_tables::kUnitInfo{
    {UnitInfoCalls::queryInterface, UnitInfoCalls::addRef, UnitInfoCalls::release},
    {UnitInfoCalls::unitCount, UnitInfoCalls::unitInfo, UnitInfoCalls::listCount,
     UnitInfoCalls::listInfo, UnitInfoCalls::programName, UnitInfoCalls::programInfo,
     UnitInfoCalls::hasPitchNames, UnitInfoCalls::pitchName, UnitInfoCalls::selectedUnit,
     UnitInfoCalls::selectUnit, UnitInfoCalls::unitByBus, UnitInfoCalls::setProgramData}};
