// The parameter descriptions, value holding and texts, from the parameter
// table and the menus' entries. Pure functions, any thread.
#include "clap_params.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>

#include "param_text.h"

namespace clap_params {

namespace {

// Copies source into text of size bytes, cut to fit; false when nothing fits.
bool copyText(std::string_view source, char* text, uint32_t size) {
    if (text == nullptr || size == 0) {
        return false;
    }
    const size_t length = std::min<size_t>(source.size(), size - 1);
    std::memcpy(text, source.data(), length);
    text[length] = '\0';
    return true;
}

}  // namespace

std::span<const char* const> menuEntries(int32_t index) {
    return isParamIndex(index) ? paramRow(index).entries : std::span<const char* const>{};
}

bool isStepped(int32_t index) {
    return isParamIndex(index) && paramRow(index).kind != ParamKind::Continuous;
}

ValueRange valueRange(int32_t index) {
    const ParamEntry& row = paramRow(index);
    if (isStepped(index)) {
        return {0.0, static_cast<double>(stepCount(row)), row.defaultValue};
    }
    return {0.0, 1.0, normalizedFromPlain(row, row.defaultValue)};
}

bool describe(int32_t index, clap_param_info_t& info) {
    if (!isParamIndex(index)) {
        return false;
    }
    const ParamEntry& row = paramRow(index);
    info = {};
    info.id = static_cast<clap_id>(index);
    if (row.automatable) {
        info.flags |= CLAP_PARAM_IS_AUTOMATABLE;
    }
    if (isStepped(index)) {
        info.flags |= CLAP_PARAM_IS_STEPPED;
    }
    if (index == kParamBypass) {
        info.flags |= CLAP_PARAM_IS_BYPASS;
    }
    if (row.output) {
        info.flags |= CLAP_PARAM_IS_READONLY;
    }
    if (row.hidden) {
        info.flags |= CLAP_PARAM_IS_HIDDEN;
    }
    copyText(row.name, info.name, sizeof info.name);
    const ValueRange range = valueRange(index);
    info.min_value = range.minimum;
    info.max_value = range.maximum;
    info.default_value = range.defaultValue;
    return true;
}

float normalizedFromHost(int32_t index, double value) {
    // An infinite value names no place in the range: the instrument refuses
    // NaN, as it refuses infinities from every other format.
    if (!std::isfinite(value)) {
        return std::numeric_limits<float>::quiet_NaN();
    }
    const ValueRange range = valueRange(index);
    double held = std::fmin(std::fmax(value, range.minimum), range.maximum);
    if (isStepped(index)) {
        held = std::round(held);
    }
    return static_cast<float>(held);
}

bool valueToText(int32_t index, double value, char* text, uint32_t size) {
    if (!isParamIndex(index) || !std::isfinite(value)) {
        return false;
    }
    const ParamEntry& row = paramRow(index);
    const float plain = plainFromNormalized(row, normalizedFromHost(index, value));
    return copyText(param_text::valueText(row, plain).view(), text, size);
}

bool textToValue(int32_t index, const char* text, double& value) {
    if (!isParamIndex(index) || text == nullptr) {
        return false;
    }
    const std::optional<float> normalized = param_text::normalizedFromText(paramRow(index), text);
    if (!normalized) {
        return false;
    }
    value = *normalized;
    return true;
}

}  // namespace clap_params
