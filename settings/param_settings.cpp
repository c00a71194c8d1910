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

#include "param_text.h"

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

std::string rangeText(double low, double high, const std::string& unit) {
    char text[64];
    std::snprintf(text, sizeof text, "%g to %g%s%s", low, high, unit.empty() ? "" : " ",
                  unit.c_str());
    return text;
}

std::string entryList(const ParamEntry& row) {
    std::string known;
    for (const char* entry : row.entries) {
        known += std::string(known.empty() ? "" : ", ") + '"' + entry + '"';
    }
    return known;
}

[[noreturn]] void refuseText(const ParamEntry& row, const std::string& value) {
    const std::string name = row.name;
    switch (row.kind) {
    case ParamKind::Menu:
        throw SettingError("unknown " + name + " entry '" + value + "' (one of " + entryList(row) +
                           ")");
    case ParamKind::Switch:
        throw SettingError(name + " is on or off, not '" + value + "'");
    case ParamKind::Continuous:
        break;
    }
    const std::string label = row.label;
    if (row.curve == ParamCurve::Decibel) {
        throw SettingError(name + " needs a level such as -6" + label + ", not '" + value + "'");
    }
    throw SettingError(name + " needs a number" + (label.empty() ? "" : " in " + label) +
                       ", not '" + value + "'");
}

// A bare number is the plain value as stored (a linear level, for a value
// shown in decibels); with its unit, the value as shown.
ParameterChange lumivoxSetting(const ParamEntry& row, const std::string& value) {
    using param_text::BareNumber;
    const std::optional<double> plain = param_text::plainFromText(row, value, BareNumber::Plain);
    if (!plain) {
        refuseText(row, value);
    }
    if (!param_text::isInRange(row, *plain)) {
        // Where the text read the same either way, it was in the unit shown.
        const bool inUnit = param_text::plainFromText(row, value, BareNumber::InUnit) == plain;
        const UnitRange shown = unitRange(row);
        throw SettingError(std::string(row.name) + "=" + value + " is outside its range " +
                           (inUnit ? rangeText(shown.minimum, shown.maximum, row.label)
                                   : rangeText(row.minValue, row.maxValue, "")));
    }
    return {row.paramIndex, *param_text::normalizedFromText(row, value, BareNumber::Plain)};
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

Setting midiModeSetting() { return Setting{"MIDI", "on"}; }

std::optional<Setting> settingFromOption(const std::string& option, const std::string& value) {
    if (option == "--chord") {
        return Setting{"Akordy", value, option};
    }
    if (option == "--voice") {
        return Setting{"Vyber", value, option};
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
    try {
        return lumivoxSetting(kParamDefaults[static_cast<size_t>(index)], setting.value);
    } catch (const SettingError& error) {
        if (setting.option.empty()) {
            throw;
        }
        throw SettingError(setting.option + " " + setting.value + ": " + error.what());
    }
}
