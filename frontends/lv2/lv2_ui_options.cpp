#include "lv2_ui_options.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include <lv2/atom/atom.h>
#include <lv2/ui/ui.h>

namespace {

std::optional<double> numberOf(const LV2_Options_Option& option, const LV2_URID_Map& map) {
    const LV2_URID type = option.type;
    const auto is = [&map, type](const char* uri) { return type == map.map(map.handle, uri); };
    // Copied out: a host's value need not be aligned for its type.
    if (is(LV2_ATOM__Float) && option.size == sizeof(float)) {
        float value = 0.0F;
        std::memcpy(&value, option.value, sizeof value);
        return value;
    }
    if (is(LV2_ATOM__Double) && option.size == sizeof(double)) {
        double value = 0.0;
        std::memcpy(&value, option.value, sizeof value);
        return value;
    }
    if (is(LV2_ATOM__Int) && option.size == sizeof(int32_t)) {
        int32_t value = 0;
        std::memcpy(&value, option.value, sizeof value);
        return value;
    }
    return std::nullopt;
}

}  // namespace

std::optional<double> scaleFactorOption(const LV2_Options_Option* options,
                                        const LV2_URID_Map& map) {
    if (options == nullptr) {
        return std::nullopt;
    }
    const LV2_URID key = map.map(map.handle, LV2_UI__scaleFactor);
    for (const LV2_Options_Option* o = options; o->key != 0 || o->value != nullptr; ++o) {
        if (o->key != key || o->value == nullptr || o->context != LV2_OPTIONS_INSTANCE) {
            continue;
        }
        if (const std::optional<double> value = numberOf(*o, map);
            value && std::isfinite(*value) && *value > 0.0) {
            return value;
        }
    }
    return std::nullopt;
}
