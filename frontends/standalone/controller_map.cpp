// Controller mappings and their values; main thread for the mapping, any
// thread (the audio thread) for the lookups, which only read.
#include "controller_map.h"

#include <cerrno>
#include <cstdlib>

#include "param_ids.h"
#include "param_settings.h"
#include "param_table.h"

void ControllerMap::map(int32_t controller, int32_t parameter) {
    if (controller >= 0 && controller < kControllers && parameter >= 0 && parameter < kNumParams) {
        targets[static_cast<size_t>(controller)] = static_cast<int8_t>(parameter);
    }
}

std::optional<int32_t> ControllerMap::parameterOf(int32_t controller) const {
    if (controller < 0 || controller >= kControllers ||
        targets[static_cast<size_t>(controller)] < 0) {
        return std::nullopt;
    }
    return targets[static_cast<size_t>(controller)];
}

float controllerValue(int32_t parameter, int32_t value) {
    const int32_t clamped = value < 0 ? 0 : (value > 127 ? 127 : value);
    if (!isParamIndex(parameter)) {
        return static_cast<float>(clamped) / 127.0F;
    }
    const ParamEntry& row = paramRow(parameter);
    switch (row.kind) {
    case ParamKind::Menu: {
        // A menu takes its entry's position, which splits 0 to 127 into equal shares.
        const auto entries = static_cast<int32_t>(row.entries.size());
        const int32_t entry = clamped * entries / 128;  // whole entries only
        return static_cast<float>(entry);
    }
    case ParamKind::Switch:
        return clamped >= 64 ? 1.0F : 0.0F;
    case ParamKind::Continuous:
        break;
    }
    return static_cast<float>(clamped) / 127.0F;
}

ControllerMapping parseControllerMapping(const std::string& text) {
    const size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == text.size()) {
        throw SettingError("--cc needs NUMBER=NAME, not '" + text + "'");
    }
    const std::string number = text.substr(0, equals);
    errno = 0;
    char* end = nullptr;
    const long controller = std::strtol(number.c_str(), &end, 10);
    if (end != number.c_str() + number.size() || errno != 0 || controller < 0 ||
        controller >= ControllerMap::kControllers) {
        throw SettingError("--cc takes a controller number from 0 to " +
                           std::to_string(ControllerMap::kControllers - 1) + ", not '" + number +
                           "'");
    }
    return {static_cast<int32_t>(controller), lumivoxParameterIndex(text.substr(equals + 1))};
}
