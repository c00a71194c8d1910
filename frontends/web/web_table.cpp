// The parameter table and the texts of its values, in the parameter's unit,
// for the page and the plug-in's GUI. Pure; the answers live in one buffer of
// the module's own (the browser's main thread is the only caller).
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#include "lumivox_web.h"
#include "param_table.h"
#include "param_text.h"
#include "web_export.h"
#include "web_units.h"

namespace {

constexpr int32_t kTextCapacity = 127;
char textBuffer[kTextCapacity + 1] = {};
const char* const kNoText = "";

const ParamEntry* rowOf(int32_t index) { return isParamIndex(index) ? &paramRow(index) : nullptr; }

const char* answer(std::string_view text) {
    const size_t length = std::min(text.size(), static_cast<size_t>(kTextCapacity));
    std::memcpy(textBuffer, text.data(), length);
    textBuffer[length] = '\0';
    return textBuffer;
}

constexpr float kNoValue = std::numeric_limits<float>::quiet_NaN();

}  // namespace

extern "C" {

LUMIVOX_WEB_EXPORT int32_t lumivox_param_count(void) { return kNumParams; }

LUMIVOX_WEB_EXPORT const char* lumivox_param_symbol(int32_t index) {
    const ParamEntry* row = rowOf(index);
    return row != nullptr ? row->symbol : kNoText;
}

LUMIVOX_WEB_EXPORT const char* lumivox_param_name(int32_t index) {
    const ParamEntry* row = rowOf(index);
    return row != nullptr ? row->name : kNoText;
}

LUMIVOX_WEB_EXPORT const char* lumivox_param_label(int32_t index) {
    const ParamEntry* row = rowOf(index);
    return row != nullptr ? row->label : kNoText;
}

LUMIVOX_WEB_EXPORT int32_t lumivox_param_kind(int32_t index) {
    const ParamEntry* row = rowOf(index);
    return row != nullptr ? static_cast<int32_t>(row->kind) : -1;
}

LUMIVOX_WEB_EXPORT int32_t lumivox_param_curve(int32_t index) {
    const ParamEntry* row = rowOf(index);
    return row != nullptr ? static_cast<int32_t>(row->curve) : -1;
}

LUMIVOX_WEB_EXPORT int32_t lumivox_param_entry_count(int32_t index) {
    const ParamEntry* row = rowOf(index);
    return row != nullptr ? static_cast<int32_t>(row->entries.size()) : 0;
}

LUMIVOX_WEB_EXPORT const char* lumivox_param_entry(int32_t index, int32_t entry) {
    const ParamEntry* row = rowOf(index);
    if (row == nullptr || entry < 0 || static_cast<size_t>(entry) >= row->entries.size()) {
        return kNoText;
    }
    return row->entries[static_cast<size_t>(entry)];
}

LUMIVOX_WEB_EXPORT float lumivox_param_minimum(int32_t index) {
    const ParamEntry* row = rowOf(index);
    return row != nullptr ? unitRange(*row).minimum : kNoValue;
}

LUMIVOX_WEB_EXPORT float lumivox_param_maximum(int32_t index) {
    const ParamEntry* row = rowOf(index);
    return row != nullptr ? unitRange(*row).maximum : kNoValue;
}

LUMIVOX_WEB_EXPORT float lumivox_param_default(int32_t index) {
    const ParamEntry* row = rowOf(index);
    return row != nullptr ? unitRange(*row).defaultValue : kNoValue;
}

LUMIVOX_WEB_EXPORT int32_t lumivox_param_flags(int32_t index) {
    const ParamEntry* row = rowOf(index);
    if (row == nullptr) {
        return 0;
    }
    return (row->automatable ? 1 : 0) | (row->hidden ? 2 : 0) | (row->output ? 4 : 0);
}

LUMIVOX_WEB_EXPORT float lumivox_param_unit_from_normalized(int32_t index, float normalized) {
    const ParamEntry* row = rowOf(index);
    if (row == nullptr || std::isnan(normalized)) {
        return kNoValue;
    }
    const float held = std::fmin(1.0F, std::fmax(0.0F, normalized));
    if (row->kind != ParamKind::Continuous) {
        // A stepped row's travel covers its steps evenly.
        return std::round(held * static_cast<float>(stepCount(*row)));
    }
    return web_units::unitFromPlain(*row, plainFromNormalized(*row, held));
}

LUMIVOX_WEB_EXPORT float lumivox_param_normalized_from_unit(int32_t index, float unitValue) {
    const ParamEntry* row = rowOf(index);
    if (row == nullptr || std::isnan(unitValue)) {
        return kNoValue;
    }
    const float plain = plainFromHeldUnit(*row, unitValue);
    if (row->kind != ParamKind::Continuous) {
        const int32_t steps = stepCount(*row);
        return steps > 0 ? plain / static_cast<float>(steps) : 0.0F;
    }
    return std::fmin(1.0F, std::fmax(0.0F, normalizedFromPlain(*row, plain)));
}

LUMIVOX_WEB_EXPORT const char* lumivox_value_text(int32_t index, float unitValue) {
    const ParamEntry* row = rowOf(index);
    if (row == nullptr || std::isnan(unitValue)) {
        return answer("");
    }
    return answer(param_text::valueText(*row, plainFromHeldUnit(*row, unitValue)).view());
}

LUMIVOX_WEB_EXPORT char* lumivox_text_buffer(void) { return textBuffer; }

LUMIVOX_WEB_EXPORT int32_t lumivox_text_capacity(void) { return kTextCapacity; }

LUMIVOX_WEB_EXPORT float lumivox_value_from_text(int32_t index) {
    const ParamEntry* row = rowOf(index);
    if (row == nullptr) {
        return kNoValue;
    }
    const std::string_view text(textBuffer, strnlen(textBuffer, kTextCapacity));
    const std::optional<double> plain = param_text::plainFromText(*row, text);
    if (!plain || !param_text::isInRange(*row, *plain)) {
        return kNoValue;
    }
    return web_units::unitFromPlain(*row, static_cast<float>(*plain));
}

}  // extern "C"
