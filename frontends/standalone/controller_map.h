// Which parameter each MIDI controller moves, as --cc NUMBER=NAME set it up,
// and what a controller's value 0 to 127 means for that parameter: the whole
// range of a slider, off and on for a switch, every entry of a menu. Built on
// the main thread before audio starts; read-only on the audio thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

class ControllerMap {
public:
    static constexpr int32_t kControllers = 120;  // 120 to 127 are channel mode messages

    // Maps controller number (0 to 119) to parameter index; a later mapping of
    // the same controller replaces the earlier one.
    void map(int32_t controller, int32_t parameter);
    // The parameter that controller moves, if any.
    [[nodiscard]] std::optional<int32_t> parameterOf(int32_t controller) const;

private:
    std::array<int8_t, kControllers> targets = [] {
        std::array<int8_t, kControllers> none{};
        none.fill(-1);
        return none;
    }();
};

// The value setParameter takes for controller value 0 to 127 on parameter.
float controllerValue(int32_t parameter, int32_t value);

// Reads NUMBER=NAME; throws SettingError naming what is wrong.
struct ControllerMapping {
    int32_t controller;
    int32_t parameter;
};
ControllerMapping parseControllerMapping(const std::string& text);
