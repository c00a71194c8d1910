// The options added to the original design at their neutral values, where a
// new instance does not start: a test of the original sound (sharp edges,
// the peak guard, recorded samples) sets these first. Each is given as the
// instrument's normalized value and as the plain one, for hosts of either.
#pragma once

#include <cstdint>
#include <vector>

#include "param_table.h"

struct NeutralSetting {
    int32_t index;
    float normalized;
    float plain;
};

inline std::vector<NeutralSetting> neutralSettings() {
    std::vector<NeutralSetting> settings;
    for (int32_t i = 0; i < kNumParams; ++i) {
        const ParamEntry& row = paramRow(i);
        if (row.neutralValue != row.defaultValue) {
            settings.push_back({i, normalizedFromPlain(row, row.neutralValue), row.neutralValue});
        }
    }
    return settings;
}

// Sets them on anything that takes the instrument's normalized values by
// index: the instrument itself, a VST 2.4 or CLAP host of it.
template <typename Target>
void setNeutral(Target& target) {
    for (const NeutralSetting& setting : neutralSettings()) {
        target.setParameter(setting.index, setting.normalized);
    }
}
