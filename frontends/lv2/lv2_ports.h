// The LV2 port layout and the conversions between a control port's value, in
// the unit the port declares, and the instrument's normalized and plain
// values. Shared by the plug-in, its UI and the generator of the bundle's
// descriptions. Pure functions, any thread.
#pragma once

#include <cstdint>

#include "param_ids.h"

namespace lv2_ports {

// Control inputs 0 to 11 are the parameters in their table order; then come
// the events, the audio and the two outputs only the plug-in writes.
enum PortIndex : uint32_t {
    kFirstParamPort = 0,
    kControlIn = kNumParams,
    kAudioInLeft,
    kAudioInRight,
    kAudioOutLeft,
    kAudioOutRight,
    kNotify,
    kVolumeInForce,
    kNumPorts
};

// Volume's port runs from -60 to 0 dB: the levels 0.001 to 1 of the table.
inline constexpr float kMinVolumeDb = -60.0F;
inline constexpr float kMaxVolumeDb = 0.0F;

struct PortRange {
    float minimum;
    float maximum;
    float defaultValue;
};

// The port's symbol: stable, and what hosts save a port's value under.
const char* portSymbol(int32_t index);

// The range a parameter's port declares, in the port's unit.
PortRange portRange(int32_t index);

// A port value, held inside the port's range (a menu's rounded to an entry),
// as the plain value the instrument stores. NaN answers NaN, which the
// instrument refuses.
float plainFromPort(int32_t index, float portValue);
// The plain value as the port shows it.
float portFromPlain(int32_t index, float plain);
// The normalized value that makes the instrument store plainFromPort's answer.
float normalizedFromPort(int32_t index, float portValue);

}  // namespace lv2_ports
