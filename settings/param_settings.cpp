// Names, units, ranges and menu texts of Lumivox's parameters read as a user
// types them; main thread.
#include "param_settings.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "menu_texts.h"
#include "param_table.h"

namespace {

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::optional<double> numberIn(const std::string& text) {
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || errno != 0 || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// The number before an optional unit suffix, matched without regard to case.
std::optional<double> numberWithUnit(const std::string& text, const std::string& unit) {
    const std::string low = lowered(text);
    const std::string suffix = lowered(unit);
    if (!suffix.empty() && low.size() > suffix.size() &&
        low.compare(low.size() - suffix.size(), suffix.size(), suffix) == 0) {
        return numberIn(text.substr(0, text.size() - suffix.size()));
    }
    return numberIn(text);
}

std::string rangeText(double low, double high, const std::string& unit) {
    char text[64];
    std::snprintf(text, sizeof text, "%g to %g%s%s", low, high, unit.empty() ? "" : " ",
                  unit.c_str());
    return text;
}

template <size_t N>
float menuPosition(const ParamEntry& row, const std::array<const char*, N>& texts,
                   const std::string& value) {
    for (size_t i = 0; i < N; ++i) {
        if (lowered(texts[i]) == lowered(value)) {
            return static_cast<float>(i);
        }
    }
    const std::optional<double> number = numberIn(value);
    if (number && *number == std::floor(*number) && *number >= 0 &&
        *number < static_cast<double>(N)) {
        return static_cast<float>(*number);
    }
    std::string known;
    for (const char* text : texts) {
        known += std::string(known.empty() ? "" : ", ") + '"' + text + '"';
    }
    throw SettingError("unknown " + std::string(row.name) + " entry '" + value + "' (one of " +
                       known + ")");
}

float onOff(const ParamEntry& row, const std::string& value) {
    const std::string low = lowered(value);
    if (low == "on" || low == "1" || low == "true" || low == "yes") {
        return 1.0F;
    }
    if (low == "off" || low == "0" || low == "false" || low == "no") {
        return 0.0F;
    }
    throw SettingError(std::string(row.name) + " is on or off, not '" + value + "'");
}

float checkedNormalized(const ParamEntry& row, double plain, const std::string& typed,
                        const std::string& unit) {
    if (plain < row.minValue || plain > row.maxValue) {
        throw SettingError(std::string(row.name) + "=" + typed + " is outside its range " +
                           rangeText(row.minValue, row.maxValue, unit));
    }
    return normalizedFromPlain(row, static_cast<float>(plain));
}

// Volume is stored as a linear level and shown in dB: accept either.
float volume(const ParamEntry& row, const std::string& value) {
    const std::string low = lowered(value);
    if (low.size() > 2 && low.compare(low.size() - 2, 2, "db") == 0) {
        const std::optional<double> decibels = numberIn(value.substr(0, value.size() - 2));
        if (!decibels) {
            throw SettingError(std::string(row.name) + " needs a level such as -6dB, not '" +
                               value + "'");
        }
        const double lowest = 20.0 * std::log10(static_cast<double>(row.minValue));
        if (*decibels > 0.0 || *decibels < lowest - 1e-9) {
            throw SettingError(std::string(row.name) + "=" + value + " is outside its range " +
                               rangeText(std::round(lowest), 0.0, "dB"));
        }
        const double linear =
            std::max(static_cast<double>(row.minValue), std::pow(10.0, *decibels / 20.0));
        return normalizedFromPlain(row, static_cast<float>(linear));
    }
    const std::optional<double> linear = numberIn(value);
    if (!linear) {
        throw SettingError(std::string(row.name) + " needs a level such as -6dB, not '" + value +
                           "'");
    }
    return checkedNormalized(row, *linear, value, "");
}

ParameterChange lumivoxSetting(const ParamEntry& row, const std::string& value) {
    const int32_t index = row.paramIndex;
    if (index == kParamChords) {
        return {index, menuPosition(row, kChordMenuTexts, value)};
    }
    if (index == kParamSelect) {
        return {index, menuPosition(row, kVoiceMenuTexts, value)};
    }
    if (row.kind == kKindOnOff) {
        return {index, onOff(row, value)};
    }
    if (index == kParamVolume) {
        return {index, volume(row, value)};
    }
    const std::optional<double> plain = numberWithUnit(value, row.label);
    if (!plain) {
        throw SettingError(std::string(row.name) + " needs a number" +
                           (row.label[0] != 0 ? " in " + std::string(row.label) : std::string()) +
                           ", not '" + value + "'");
    }
    return {index, checkedNormalized(row, *plain, value, row.label)};
}

std::optional<int32_t> wholeIndex(const std::string& name) {
    const std::optional<double> number = numberIn(name);
    if (!number || *number != std::floor(*number) || *number < 0 || *number > 1e9) {
        return std::nullopt;
    }
    return static_cast<int32_t>(*number);
}

}  // namespace

int32_t lumivoxParameterIndex(const std::string& name) {
    for (const ParamEntry& row : kParamDefaults) {
        if (lowered(row.name) == lowered(name)) {
            return row.paramIndex;
        }
    }
    std::string known;
    for (const ParamEntry& row : kParamDefaults) {
        known += (known.empty() ? "" : ", ") + std::string(row.name);
    }
    throw SettingError("unknown parameter '" + name + "' (one of " + known + ")");
}

std::optional<Setting> settingFromOption(const std::string& option, const std::string& value) {
    if (option == "--chord") {
        return Setting{"Akordy", value};
    }
    if (option == "--voice") {
        return Setting{"Vyber", value};
    }
    if (option != "--set") {
        return std::nullopt;
    }
    const size_t equals = value.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == value.size()) {
        throw SettingError("--set needs NAME=VALUE, not '" + value + "'");
    }
    return Setting{value.substr(0, equals), value.substr(equals + 1)};
}

ParameterChange resolveSetting(const Setting& setting, bool moduleIsLumivox, int32_t numParams) {
    if (const std::optional<int32_t> index = wholeIndex(setting.name)) {
        if (*index >= numParams) {
            throw SettingError("parameter index " + setting.name + " is outside 0 to " +
                               std::to_string(numParams - 1));
        }
        const std::optional<double> normalized = numberIn(setting.value);
        if (!normalized || *normalized < 0.0 || *normalized > 1.0) {
            throw SettingError("parameter " + setting.name +
                               " takes a normalized value from 0 to 1, not '" + setting.value +
                               "'");
        }
        return {*index, static_cast<float>(*normalized)};
    }
    if (!moduleIsLumivox) {
        throw SettingError("unknown parameter '" + setting.name +
                           "': this module's parameters are set by index, as INDEX=NORMALIZED");
    }
    const int32_t index = lumivoxParameterIndex(setting.name);
    return lumivoxSetting(kParamDefaults[static_cast<size_t>(index)], setting.value);
}
