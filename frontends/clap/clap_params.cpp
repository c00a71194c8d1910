// The parameter descriptions, value holding and texts, from the parameter
// table and the menus' entries. Pure functions, any thread.
#include "clap_params.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "bounded_text.h"
#include "identity.h"
#include "menu_texts.h"
#include "param_table.h"

namespace clap_params {

namespace {

bool isSwitch(int32_t index) { return kParamDefaults[index].kind == kKindOnOff; }

bool sameLetters(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (std::tolower(static_cast<unsigned char>(*a)) !=
            std::tolower(static_cast<unsigned char>(*b))) {
            return false;
        }
    }
    return *a == *b;
}

// Copies source into text of size bytes, cut to fit; false when nothing fits.
bool copyText(const char* source, char* text, uint32_t size) {
    if (text == nullptr || size == 0) {
        return false;
    }
    const size_t length = std::min<size_t>(std::strlen(source), size - 1);
    std::memcpy(text, source, length);
    text[length] = '\0';
    return true;
}

// A number at the start of text (blanks before it allowed), in the
// parameter's unit; false when the text does not start with one.
bool leadingNumber(const char* text, double& number) {
    char* end = nullptr;
    number = std::strtod(text, &end);
    return end != text && !std::isnan(number);
}

// A plain value typed by the user as the instrument's normalized value.
double normalizedFromTyped(int32_t index, double typed) {
    const ParamEntry& row = kParamDefaults[index];
    double plain = typed;
    if (row.kind == kKindDecibel) {
        plain = std::pow(10.0, typed / 20.0);
    } else if (row.kind == kKindPercent) {
        plain = typed / 100.0;
    }
    const ValueRange range = valueRange(index);
    // Held inside the row's own range first, so that the normalized value
    // stays finite for any number typed.
    const double held = std::fmin(std::fmax(plain, static_cast<double>(row.minValue)),
                                  static_cast<double>(row.maxValue));
    const double normalized = normalizedFromPlain(row, static_cast<float>(held));
    return std::fmin(std::fmax(normalized, range.minimum), range.maximum);
}

}  // namespace

std::span<const char* const> menuEntries(int32_t index) {
    if (index == kParamChords) {
        return kChordMenuTexts;
    }
    if (index == kParamSelect) {
        return kVoiceMenuTexts;
    }
    return {};
}

bool isStepped(int32_t index) {
    return isParamIndex(index) && (!menuEntries(index).empty() || isSwitch(index));
}

ValueRange valueRange(int32_t index) {
    const ParamEntry& row = kParamDefaults[index];
    const std::span<const char* const> entries = menuEntries(index);
    if (!entries.empty()) {
        return {0.0, static_cast<double>(entries.size() - 1), row.defaultValue};
    }
    if (isSwitch(index)) {
        return {0.0, 1.0, row.defaultValue};
    }
    return {0.0, 1.0, normalizedFromPlain(row, row.defaultValue)};
}

bool describe(int32_t index, clap_param_info_t& info) {
    if (!isParamIndex(index)) {
        return false;
    }
    const ParamEntry& row = kParamDefaults[index];
    info = {};
    info.id = static_cast<clap_id>(index);
    info.flags = CLAP_PARAM_IS_AUTOMATABLE;
    if (isStepped(index)) {
        info.flags |= CLAP_PARAM_IS_STEPPED;
    }
    if (index == kParamBypass) {
        info.flags |= CLAP_PARAM_IS_BYPASS;
    }
    if (row.readOnly != 0) {
        info.flags |= CLAP_PARAM_IS_READONLY;
    }
    copyText(row.name, info.name, sizeof info.name);
    const ValueRange range = valueRange(index);
    info.min_value = range.minimum;
    info.max_value = range.maximum;
    info.default_value = range.defaultValue;
    return true;
}

float normalizedFromHost(int32_t index, double value) {
    if (std::isnan(value)) {
        return static_cast<float>(value);
    }
    const ValueRange range = valueRange(index);
    double held = std::fmin(std::fmax(value, range.minimum), range.maximum);
    if (isStepped(index)) {
        held = std::round(held);
    }
    return static_cast<float>(held);
}

bool valueToText(int32_t index, double value, char* text, uint32_t size) {
    if (!isParamIndex(index) || std::isnan(value)) {
        return false;
    }
    const float normalized = normalizedFromHost(index, value);
    const std::span<const char* const> entries = menuEntries(index);
    if (!entries.empty()) {
        return copyText(entries[static_cast<size_t>(normalized)], text, size);
    }
    const ParamEntry& row = kParamDefaults[index];
    // The display and its unit: at most 8 + 1 + 8 characters.
    std::array<char, 2 * identity::kMaxParamTextLen + 2> shown{};
    formatDisplay(row, plainFromNormalized(row, normalized), shown.data());
    if (row.label[0] != '\0') {
        vst_strncat(shown.data(), " ", static_cast<int32_t>(shown.size() - 1));
        vst_strncat(shown.data(), row.label, static_cast<int32_t>(shown.size() - 1));
    }
    return copyText(shown.data(), text, size);
}

bool textToValue(int32_t index, const char* text, double& value) {
    if (!isParamIndex(index) || text == nullptr) {
        return false;
    }
    const std::span<const char* const> entries = menuEntries(index);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (sameLetters(text, entries[i])) {
            value = static_cast<double>(i);
            return true;
        }
    }
    if (isSwitch(index)) {
        if (sameLetters(text, "On") || sameLetters(text, "Off")) {
            value = sameLetters(text, "On") ? 1.0 : 0.0;
            return true;
        }
    }
    double number = 0.0;
    if (!leadingNumber(text, number)) {
        return false;
    }
    if (isStepped(index)) {
        value = normalizedFromHost(index, number);
    } else {
        value = normalizedFromTyped(index, number);
    }
    return true;
}

}  // namespace clap_params
