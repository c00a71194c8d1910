#include "vst3_parameters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <span>

#include "bounded_text.h"
#include "identity.h"
#include "menu_texts.h"
#include "param_table.h"

namespace vst3_parameters {

namespace {

constexpr double kControllerTop = 127.0;

std::span<const char* const> menuTexts(uint32_t id) {
    if (id == kParamChords) {
        return kChordMenuTexts;
    }
    if (id == kParamSelect) {
        return kVoiceMenuTexts;
    }
    return {};
}

bool isMenu(uint32_t id) { return !menuTexts(id).empty(); }

const ParamEntry& rowOf(uint32_t id) { return kParamDefaults[id]; }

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
    if (!isTableId(id)) {
        return 0;
    }
    if (isMenu(id)) {
        return static_cast<int32_t>(menuTexts(id).size()) - 1;
    }
    return rowOf(id).kind == kKindOnOff ? 1 : 0;
}

const char* menuEntry(uint32_t id, int32_t entry) {
    const std::span<const char* const> texts = menuTexts(id);
    if (entry < 0 || static_cast<size_t>(entry) >= texts.size()) {
        return nullptr;
    }
    return texts[static_cast<size_t>(entry)];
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
    const float core = isMenu(id) ? row.defaultValue : normalizedFromPlain(row, row.defaultValue);
    return vst3FromCore(id, core);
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
    return plainFromNormalized(rowOf(id), static_cast<float>(held(normalized)));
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
    return held(normalizedFromPlain(rowOf(id), static_cast<float>(plain)));
}

void displayText(uint32_t id, double normalized, char* text) {
    text[0] = '\0';
    if (controllerOf(id)) {
        int2string(controllerValue(normalized), text, identity::kMaxParamTextLen);
        return;
    }
    if (!isTableId(id)) {
        return;
    }
    if (const char* entry = menuEntry(id, entryOf(id, normalized)); entry != nullptr) {
        vst_strncpy(text, entry, kMaxTextLen);
        return;
    }
    const ParamEntry& row = rowOf(id);
    formatDisplay(row, plainFromNormalized(row, static_cast<float>(held(normalized))), text);
}

std::optional<double> valueOfText(uint32_t id, const char* text) {
    if (text == nullptr || !isKnownId(id)) {
        return std::nullopt;
    }
    if (isMenu(id)) {
        const std::span<const char* const> texts = menuTexts(id);
        for (size_t entry = 0; entry < texts.size(); ++entry) {
            if (std::strcmp(texts[entry], text) == 0) {
                return static_cast<double>(entry) / stepCount(id);
            }
        }
        return std::nullopt;
    }
    if (isTableId(id) && rowOf(id).kind == kKindOnOff) {
        if (std::strcmp(text, "On") == 0) {
            return 1.0;
        }
        if (std::strcmp(text, "Off") == 0) {
            return 0.0;
        }
    }
    const bool decibels = isTableId(id) && rowOf(id).kind == kKindDecibel;
    if (decibels && std::strcmp(text, "-oo") == 0) {
        return 0.0;
    }
    char* end = nullptr;
    const double number = std::strtod(text, &end);
    if (end == text || !std::isfinite(number)) {
        return std::nullopt;
    }
    // Volume is shown in decibels of the level it stores.
    return toNormalized(id, decibels ? std::pow(10.0, number / 20.0) : number);
}

}  // namespace vst3_parameters
