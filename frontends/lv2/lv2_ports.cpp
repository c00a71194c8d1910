// The ports' ranges and the conversions of their values, from the parameter
// table. Pure functions, any thread.
#include "lv2_ports.h"

#include <array>
#include <cmath>

#include "param_table.h"

namespace lv2_ports {

namespace {

bool isMenu(int32_t index) { return index == kParamChords || index == kParamSelect; }
bool isSwitch(int32_t index) { return kParamDefaults[index].kind == kKindOnOff; }

float levelFromDb(float decibels) {
    return static_cast<float>(std::pow(10.0, static_cast<double>(decibels) / 20.0));
}

float dbFromLevel(float level) {
    return static_cast<float>(20.0 * std::log10(static_cast<double>(level)));
}

constexpr std::array<const char*, kNumParams> kSymbols{
    "bypass", "note",    "harm1", "harm2",  "harm3", "harm4", "harm5",
    "volume", "peaking", "midi",  "chords", "voice", "smooth"};

}  // namespace

const char* portSymbol(int32_t index) { return kSymbols[index]; }

PortRange portRange(int32_t index) {
    const ParamEntry& row = kParamDefaults[index];
    if (index == kParamVolume) {
        return {kMinVolumeDb, kMaxVolumeDb, dbFromLevel(row.defaultValue)};
    }
    if (index == kParamChords) {
        return {0.0F, 4.0F, row.defaultValue};
    }
    if (index == kParamSelect) {
        return {0.0F, 5.0F, row.defaultValue};
    }
    return {row.minValue, row.maxValue, row.defaultValue};
}

float plainFromPort(int32_t index, float portValue) {
    if (std::isnan(portValue)) {
        return portValue;
    }
    const PortRange range = portRange(index);
    const float held = std::fmin(range.maximum, std::fmax(range.minimum, portValue));
    if (index == kParamVolume) {
        return levelFromDb(held);
    }
    if (isMenu(index)) {
        return std::round(held);
    }
    if (isSwitch(index)) {
        return held < 0.5F ? 0.0F : 1.0F;
    }
    return held;
}

float portFromPlain(int32_t index, float plain) {
    if (index == kParamVolume) {
        const PortRange range = portRange(index);
        return plain > 0.0F ? std::fmin(range.maximum, std::fmax(range.minimum, dbFromLevel(plain)))
                            : range.minimum;
    }
    return plain;
}

float normalizedFromPort(int32_t index, float portValue) {
    return normalizedFromPlain(kParamDefaults[index], plainFromPort(index, portValue));
}

}  // namespace lv2_ports
