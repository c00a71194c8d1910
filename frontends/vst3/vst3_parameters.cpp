#include "vst3_parameters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "param_text.h"

namespace vst3_parameters {

namespace {

constexpr double kControllerTop = 127.0;

bool isMenu(uint32_t id) {
    return isTableId(id) && paramRow(static_cast<int32_t>(id)).kind == ParamKind::Menu;
}

const ParamEntry& rowOf(uint32_t id) { return paramRow(static_cast<int32_t>(id)); }

// A menu's entry for a VST3 value: the nearest step.
int32_t entryOf(uint32_t id, double normalized) {
    const auto steps = static_cast<double>(stepCount(id));
    return static_cast<int32_t>(std::lround(std::clamp(normalized, 0.0, 1.0) * steps));
}

double held(double x) { return std::isnan(x) ? 0.0 : std::clamp(x, 0.0, 1.0); }

}  // namespace

std::optional<uint8_t> controllerOf(uint32_t id) {
    for (const uint8_t controller : kMidiControllers) {
        if (id == idOfController(controller)) {
            return controller;
        }
    }
    return std::nullopt;
}

uint32_t idAt(int32_t index) {
    if (index < kNumParams) {
        return static_cast<uint32_t>(index);
    }
    return idOfController(kMidiControllers[static_cast<size_t>(index - kNumParams)]);
}

bool isKnownId(uint32_t id) { return isTableId(id) || controllerOf(id).has_value(); }

int32_t stepCount(uint32_t id) {
    if (controllerOf(id)) {
        return static_cast<int32_t>(kControllerTop);
    }
    return isTableId(id) ? ::stepCount(rowOf(id)) : 0;
}

const char* menuEntry(uint32_t id, int32_t entry) {
    if (!isMenu(id) || entry < 0 || static_cast<size_t>(entry) >= rowOf(id).entries.size()) {
        return nullptr;
    }
    return rowOf(id).entries[static_cast<size_t>(entry)];
}

float coreFromVst3(uint32_t id, double normalized) {
    if (std::isnan(normalized) || !isMenu(id)) {
        return static_cast<float>(normalized);
    }
    return static_cast<float>(entryOf(id, normalized));
}

double vst3FromCore(uint32_t id, float coreValue) {
    if (isMenu(id)) {
        return held(static_cast<double>(coreValue) / stepCount(id));
    }
    return held(static_cast<double>(coreValue));
}

double defaultValue(uint32_t id) {
    if (!isTableId(id)) {
        return 0.0;
    }
    const ParamEntry& row = rowOf(id);
    return vst3FromCore(id, normalizedFromPlain(row, row.defaultValue));
}

uint8_t controllerValue(double normalized) {
    return static_cast<uint8_t>(std::lround(held(normalized) * kControllerTop));
}

double toPlain(uint32_t id, double normalized) {
    if (controllerOf(id)) {
        return controllerValue(normalized);
    }
    if (!isTableId(id)) {
        return 0.0;
    }
    if (isMenu(id)) {
        return entryOf(id, normalized);
    }
    const ParamEntry& row = rowOf(id);
    return unitFromPlain(row, plainFromNormalized(row, static_cast<float>(held(normalized))));
}

double toNormalized(uint32_t id, double plain) {
    if (controllerOf(id)) {
        return held(plain / kControllerTop);
    }
    if (!isTableId(id) || std::isnan(plain)) {
        return 0.0;
    }
    if (isMenu(id)) {
        return held(std::round(plain) / stepCount(id));
    }
    const ParamEntry& row = rowOf(id);
    return held(normalizedFromPlain(row, plainFromUnit(row, plain)));
}

void displayText(uint32_t id, double normalized, char* text) {
    text[0] = '\0';
    if (controllerOf(id)) {
        std::snprintf(text, kMaxTextLen + 1, "%d", static_cast<int>(controllerValue(normalized)));
        return;
    }
    if (!isTableId(id)) {
        return;
    }
    const ParamEntry& row = rowOf(id);
    const float plain = isMenu(id) ? static_cast<float>(entryOf(id, normalized))
                                   : plainFromNormalized(row, static_cast<float>(held(normalized)));
    const ParamText shownText = param_text::valueTextWithoutUnit(row, plain);
    const std::string_view shown = shownText.view();
    const size_t length = std::min(shown.size(), static_cast<size_t>(kMaxTextLen));
    std::memcpy(text, shown.data(), length);
    text[length] = '\0';
}

std::optional<double> valueOfText(uint32_t id, const char* text) {
    if (text == nullptr || !isKnownId(id)) {
        return std::nullopt;
    }
    if (controllerOf(id)) {
        char* end = nullptr;
        const double number = std::strtod(text, &end);
        if (end == text || !std::isfinite(number)) {
            return std::nullopt;
        }
        return toNormalized(id, number);
    }
    const std::optional<float> core = param_text::normalizedFromText(rowOf(id), text);
    if (!core) {
        return std::nullopt;
    }
    return vst3FromCore(id, *core);
}

}  // namespace vst3_parameters
