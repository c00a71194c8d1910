#include "param_table.h"

#include <cmath>

#include "bounded_text.h"
#include "identity.h"

// One row per parameter with its columns aligned as a table, which the
// formatter would fold into lines.
// clang-format off
const std::array<ParamEntry, kNumParams> kParamDefaults{{
    // index         value   default min     max     name       label kind          readOnly
    {kParamBypass,   0.0F,   0.0F,   0.0F,   1.0F,   "Bypass",  "",   kKindOnOff,   0},
    {kParamNote,     440.0F, 440.0F, 130.5F, 1048.0F,"Note",    "HZ", kKindLinear,  0},
    {kParamHarm1,    0.0F,   0.0F,   0.0F,   100.0F, "1Harm",   "%",  kKindLinear,  0},
    {kParamHarm2,    0.0F,   0.0F,   0.0F,   100.0F, "2Harm",   "%",  kKindLinear,  0},
    {kParamHarm3,    0.0F,   0.0F,   0.0F,   100.0F, "3Harm",   "%",  kKindLinear,  0},
    {kParamHarm4,    0.0F,   0.0F,   0.0F,   100.0F, "4Harm",   "%",  kKindLinear,  0},
    {kParamHarm5,    0.0F,   0.0F,   0.0F,   100.0F, "5Harm",   "%",  kKindLinear,  0},
    {kParamVolume,   0.5F,   0.5F,   0.001F, 1.0F,   "Volume",  "dB", kKindDecibel, 0},
    {kParamPeaking,  0.0F,   0.0F,   0.0F,   1.0F,   "Peaking", "",   kKindOnOff,   0},
    {kParamMidi,     0.0F,   0.0F,   0.0F,   1.0F,   "MIDI",    "",   kKindOnOff,   0},
    // The menus send their entry position; the identity mapping keeps it.
    {kParamChords,   0.0F,   0.0F,   0.0F,   1.0F,   "Akordy",  "",   kKindLinear,  0},
    {kParamSelect,   0.0F,   0.0F,   0.0F,   1.0F,   "Vyber",   "",   kKindLinear,  0},
    // The square curve gives the short times, where the ear is finest, most
    // of the travel: 0.1 is 5 ms, 0.5 is 125 ms.
    {kParamSmooth,   0.0F,   0.0F,   0.0F,   500.0F, "Smooth",  "ms", kKindMillis,  0},
}};
// clang-format on

namespace {

// Values are stored as floats; the arithmetic between two stores runs in double.
double wide(float f) { return static_cast<double>(f); }

float linearPlain(const ParamEntry& row, float x) {
    return static_cast<float>(wide(row.minValue) +
                              wide(x) * (wide(row.maxValue) - wide(row.minValue)));
}

float linearNormalized(const ParamEntry& row, float v) {
    return static_cast<float>((wide(v) - wide(row.minValue)) /
                              (wide(row.maxValue) - wide(row.minValue)));
}

// The square of the normalized value, held to 0 to 1, across the range; and back.
float squarePlain(const ParamEntry& row, float x) {
    const double held = std::fmin(1.0, std::fmax(0.0, wide(x)));
    return static_cast<float>(wide(row.minValue) +
                              held * held * (wide(row.maxValue) - wide(row.minValue)));
}

float squareNormalized(const ParamEntry& row, float v) {
    const double position =
        (wide(v) - wide(row.minValue)) / (wide(row.maxValue) - wide(row.minValue));
    return static_cast<float>(std::sqrt(std::fmax(0.0, position)));
}

// log10 of the position in the range, its argument rounded to float first.
float logNormalized(const ParamEntry& row, float v) {
    const auto argument = static_cast<float>(
        (wide(v) - wide(row.minValue)) * 9.0 / (wide(row.maxValue) - wide(row.minValue)) + 1.0);
    return static_cast<float>(std::log10(wide(argument)));
}

// Text of a whole number for the integer kinds; the float is truncated toward
// zero and held inside what int32 can carry.
void truncatedIntegerText(float v, char* text) {
    const double t = std::trunc(static_cast<double>(v));
    const double held = std::fmax(-2147483648.0, std::fmin(2147483647.0, std::isnan(t) ? 0.0 : t));
    int2string(static_cast<int32_t>(held), text, identity::kMaxParamTextLen);
}

}  // namespace

float plainFromNormalized(const ParamEntry& row, float x) {
    switch (row.kind) {
    case kKindInteger:
        return std::floor(static_cast<float>((wide(row.maxValue) - wide(row.minValue)) * wide(x) +
                                             wide(row.minValue) + 0.5));
    case kKindLog: {
        const auto power = static_cast<float>(std::pow(10.0, wide(x)));
        return static_cast<float>(wide(row.minValue) +
                                  (wide(power) - 1.0) / 9.0 *
                                      (wide(row.maxValue) - wide(row.minValue)));
    }
    case kKindOnOff:
        return x < 0.5F ? 0.0F : 1.0F;
    case kKindMillis:
        return squarePlain(row, x);
    default:
        return linearPlain(row, x);
    }
}

float normalizedFromPlain(const ParamEntry& row, float v) {
    switch (row.kind) {
    case kKindLog:
        return logNormalized(row, v);
    case kKindMillis:
        return squareNormalized(row, v);
    default:
        return linearNormalized(row, v);
    }
}

float normalizeValue(int32_t index, float plain) {
    if (!isParamIndex(index)) {
        return 0.0F;
    }
    const ParamEntry& row = kParamDefaults[index];
    switch (row.kind) {
    case kKindLinear:
    case kKindLog: {
        float p = plain;
        if (p > row.maxValue) {
            p = row.maxValue;
        }
        if (p < row.minValue) {
            p = row.minValue;
        }
        return row.kind == kKindLinear ? linearNormalized(row, p) : logNormalized(row, p);
    }
    case kKindMillis:
        return squareNormalized(row, std::fmin(row.maxValue, std::fmax(row.minValue, plain)));
    case kKindDecibel: {
        const float decibels = plain > 0.0F ? 0.0F : plain;
        return static_cast<float>(std::pow(10.0, wide(decibels) / 20.0));
    }
    default:
        return 0.0F;
    }
}

void formatDisplay(const ParamEntry& row, float v, char* text) {
    switch (row.kind) {
    case kKindLinear:
    case kKindLog:
        float2string(v, text, identity::kMaxParamTextLen);
        break;
    case kKindDecibel:
        dB2string(v, text, identity::kMaxParamTextLen);
        break;
    case kKindHertz:
        Hz2string(v, text, identity::kMaxParamTextLen);
        break;
    case kKindMillis:
        ms2string(v, text, identity::kMaxParamTextLen);
        break;
    case kKindPercent:
        truncatedIntegerText(static_cast<float>(wide(v) * 100.0), text);
        break;
    case kKindInteger:
        truncatedIntegerText(v, text);
        break;
    case kKindOnOff:
        vst_strncpy(text, v == 0.0F ? "Off" : "On", identity::kMaxParamTextLen);
        break;
    default:
        vst_strncpy(text, "", identity::kMaxParamTextLen);
        break;
    }
}

ParamTable::ParamTable() { resetToDefaults(); }

void ParamTable::resetToDefaults() {
    for (const ParamEntry& source : kParamDefaults) {
        rows[source.paramIndex] = source;
    }
    for (int32_t i = 0; i < kNumParams; ++i) {
        values[i] = rows[i].defaultValue;
    }
}
