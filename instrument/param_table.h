// The parameter definitions and the conversions between a normalized
// value (what hosts and controls exchange), the plain value in the
// parameter's own unit, and the text a host shows.
#pragma once

#include <array>
#include <cstdint>

#include "param_ids.h"
#include "relaxed.h"

struct ParamEntry {
    int32_t paramIndex;
    float value;
    float defaultValue;
    float minValue;
    float maxValue;
    char name[8];
    char label[8];
    int8_t kind;
    uint8_t readOnly;
};

extern const std::array<ParamEntry, kNumParams> kParamDefaults;

// Normalized to plain, by kind; not clamped.
float plainFromNormalized(const ParamEntry& row, float x);
// Plain to normalized as getParameter reports it; not clamped.
float normalizedFromPlain(const ParamEntry& row, float v);
// Plain to normalized for reports to the host: clamped to the row's range.
float normalizeValue(int32_t index, float plain);
// The display text of a plain value; text must hold identity::kMaxParamTextLen + 1 characters.
void formatDisplay(const ParamEntry& row, float v, char* text);

// One instance's live table: fixed definitions and current plain values. The
// values are written by parameter changes on any host thread and read by the
// audio thread.
class ParamTable {
public:
    ParamTable();

    const ParamEntry& row(int32_t index) const { return rows[index]; }
    float value(int32_t index) const { return values[index]; }
    void setValue(int32_t index, float plain) { values[index] = plain; }
    void resetToDefaults();

private:
    std::array<ParamEntry, kNumParams> rows{};
    std::array<Relaxed<float>, kNumParams> values{};
};
