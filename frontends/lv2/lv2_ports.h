// The LV2 port layout and the conversions between a control port's value, in
// the unit the port declares, and the instrument's normalized and plain
// values. Shared by the plug-in, its UI and the generator of the bundle's
// descriptions. Pure functions, any thread.
#pragma once

#include <cstdint>

#include "param_ids.h"

namespace lv2_ports {

// Control inputs 0 to 11 are the first twelve parameters in their table
// order; then come the events, the audio and the two outputs only the
// plug-in writes. Parameters added later follow those, so that every port
// keeps its index.
enum PortIndex : uint32_t {
    kFirstParamPort = 0,
    kControlIn = kParamSmooth,
    kAudioInLeft,
    kAudioInRight,
    kAudioOutLeft,
    kAudioOutRight,
    kNotify,
    kVolumeInForce,
    kSmoothPort,
    kNumPorts
};

// The port of a parameter (the index must be one), and the parameter of a
// port, or -1 when it carries none.
constexpr uint32_t paramPort(int32_t index) {
    return index < kParamSmooth ? static_cast<uint32_t>(index) : kSmoothPort;
}
constexpr int32_t portParam(uint32_t port) {
    if (port < kControlIn) {
        return static_cast<int32_t>(port);
    }
    return port == kSmoothPort ? kParamSmooth : -1;
}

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
