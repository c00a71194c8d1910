// The LV2 port layout and the conversions between a control port's value, in
// the unit the port declares, and the instrument's plain values. Shared by
// the plug-in, its UI and the generator of the bundle's descriptions. Pure
// functions, any thread.
#pragma once

#include <cstdint>

#include "param_ids.h"
#include "param_table.h"

namespace lv2_ports {

// Control inputs 0 to 11 are the first twelve parameters in their table
// order; then come the events, the audio and the two outputs only the
// plug-in writes. Parameters added later follow those, in table order, so
// that every port keeps its index.
enum PortIndex : uint32_t {
    kFirstParamPort = 0,
    kControlIn = kNumOriginalParams,
    kAudioInLeft,
    kAudioInRight,
    kAudioOutLeft,
    kAudioOutRight,
    kNotify,
    kVolumeInForce,
    kFirstLaterParamPort,
    kNumPorts = kFirstLaterParamPort + kNumParams - kNumOriginalParams
};

// The port of a parameter (the index must be one), and the parameter of a
// port, or -1 when it carries none.
constexpr uint32_t paramPort(int32_t index) {
    return index < kNumOriginalParams
               ? static_cast<uint32_t>(index)
               : kFirstLaterParamPort + static_cast<uint32_t>(index - kNumOriginalParams);
}
constexpr int32_t portParam(uint32_t port) {
    if (port < kControlIn) {
        return static_cast<int32_t>(port);
    }
    if (port >= kFirstLaterParamPort && port < kNumPorts) {
        return static_cast<int32_t>(port - kFirstLaterParamPort) + kNumOriginalParams;
    }
    return -1;
}

// The range a parameter's port declares, in the parameter's unit.
inline UnitRange portRange(int32_t index) { return unitRange(paramRow(index)); }

// A port value, held inside the port's range (a menu's rounded to an entry),
// as the plain value the instrument stores. NaN answers NaN, which the
// instrument refuses.
inline float plainFromPort(int32_t index, float portValue) {
    return plainFromHeldUnit(paramRow(index), portValue);
}
// The plain value as the port shows it, held inside the port's range.
float portFromPlain(int32_t index, float plain);

}  // namespace lv2_ports
