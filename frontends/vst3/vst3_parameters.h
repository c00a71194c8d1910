// The instrument's parameters as a VST3 host lists them: one ID per row of the
// core's table (the ID is the row's index), plus the hidden parameters that
// carry the MIDI controllers the instrument takes, and the conversions
// between VST3's normalized values (0 to 1, in steps for the menus) and the
// core's. Pure functions of the table; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "param_ids.h"

namespace vst3_parameters {

// The controllers a host maps to hidden parameters, in the order listed.
inline constexpr std::array<uint8_t, 3> kMidiControllers{64, 120, 123};
// Far above any row of the table, so that new rows never meet them.
inline constexpr uint32_t kControllerIdBase = 0x10000;
inline constexpr int32_t kCount = kNumParams + static_cast<int32_t>(kMidiControllers.size());

// The controller a hidden parameter carries, or none.
std::optional<uint8_t> controllerOf(uint32_t id);
[[nodiscard]] constexpr uint32_t idOfController(uint8_t controller) {
    return kControllerIdBase + controller;
}
// The ID listed at position index (0 to kCount - 1).
uint32_t idAt(int32_t index);
[[nodiscard]] constexpr bool isTableId(uint32_t id) {
    return id < static_cast<uint32_t>(kNumParams);
}
bool isKnownId(uint32_t id);

// Steps of a parameter: 0 for a continuous one, 1 for a switch, the number of
// entries less one for a menu.
int32_t stepCount(uint32_t id);
// The entry names of a menu (entries + 1 of them), or none.
const char* menuEntry(uint32_t id, int32_t entry);

// The core's normalized value of a table row for a VST3 one: the entry
// position for a menu, the same value otherwise. NaN stays NaN for the core
// to refuse.
float coreFromVst3(uint32_t id, double normalized);
// The VST3 value of the core's, held to 0 to 1.
double vst3FromCore(uint32_t id, float coreValue);
// The VST3 default of a row.
double defaultValue(uint32_t id);

// A controller value (0 to 127) from its hidden parameter's value.
uint8_t controllerValue(double normalized);

// Plain values as a host asks for them: the entry position of a menu, the
// value in the row's unit otherwise (the controller value for a hidden one).
double toPlain(uint32_t id, double normalized);
double toNormalized(uint32_t id, double plain);

// The text a host shows for a value: the menu's entry name, or what the other
// front ends show for it. text holds kMaxTextLen + 1 characters.
inline constexpr int32_t kMaxTextLen = 32;
void displayText(uint32_t id, double normalized, char* text);
// The value that text stands for: a menu entry's name, or a number in the
// row's unit; none when it is neither.
std::optional<double> valueOfText(uint32_t id, const char* text);

}  // namespace vst3_parameters
