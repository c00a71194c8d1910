// The ports' values from the instrument's plain values. Pure functions, any
// thread.
#include "lv2_ports.h"

#include <cmath>

namespace lv2_ports {

float portFromPlain(int32_t index, float plain) {
    const ParamEntry& row = paramRow(index);
    if (row.curve != ParamCurve::Decibel) {
        return plain;
    }
    // A level of 0 or less has no decibels: the port shows its lowest.
    const UnitRange range = unitRange(row);
    return plain > 0.0F
               ? std::fmin(range.maximum,
                           std::fmax(range.minimum, static_cast<float>(unitFromPlain(row, plain))))
               : range.minimum;
}

}  // namespace lv2_ports
