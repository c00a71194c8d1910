// The instrument's parameters as CLAP hosts see them, all taken from the
// parameter table: a parameter's CLAP value is the instrument's normalized
// value (0 to 1, the menus their entry position, 0 to 4 and 0 to 5), so a host
// value reaches the instrument exactly as a VST 2.4 host's would. The texts
// are the other front ends' display with its unit. Pure functions, any thread.
#pragma once

#include <clap/ext/params.h>

#include <cstdint>
#include <span>

namespace clap_params {

struct ValueRange {
    double minimum;
    double maximum;
    double defaultValue;
};

// The entries of a menu parameter; empty for every other parameter.
std::span<const char* const> menuEntries(int32_t index);
// Whole values only: the menus and the switches.
bool isStepped(int32_t index);
ValueRange valueRange(int32_t index);
// The parameter's description; false for an index out of range.
bool describe(int32_t index, clap_param_info_t& info);

// A host's value held inside the range (a stepped one rounded to the nearest
// whole value), as the instrument takes it. NaN stays NaN, which the
// instrument refuses.
float normalizedFromHost(int32_t index, double value);

// The text of a value: a menu's entry name, a switch's On or Off, else the
// display with its unit. False when the index is out of range, the value not
// a number or the buffer empty.
bool valueToText(int32_t index, double value, char* text, uint32_t size);
// The value of a text as valueToText writes it, or as a user types it (a
// number in the parameter's unit, a menu's entry name or position); false,
// with value untouched, when the text says nothing the parameter can take.
bool textToValue(int32_t index, const char* text, double& value);

}  // namespace clap_params
