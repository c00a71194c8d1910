// A parameter's value as text, and typed text back to a value, for every
// kind: a menu's entries, a switch's "On" and "Off", numbers in the unit
// (decibels included), with or without the unit typed. Every front end, the
// settings and the editor show and read values through these, so that each
// reads the same texts. Pure functions, any thread; nothing allocates.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "param_table.h"

// A text of bounded length, held by value.
class ParamText {
public:
    static constexpr size_t kCapacity = 40;

    ParamText() = default;
    explicit ParamText(std::string_view text) { append(text); }

    // Appends as much of text as fits.
    void append(std::string_view text);
    [[nodiscard]] const char* c_str() const { return chars.data(); }
    [[nodiscard]] std::string_view view() const { return {chars.data(), length}; }
    [[nodiscard]] size_t size() const { return length; }

private:
    std::array<char, kCapacity + 1> chars{};
    size_t length = 0;
};

namespace param_text {

// Numbers are shown eight characters wide, as every host has room for.
inline constexpr size_t kNumberWidth = 8;

// The plain value as a number in the parameter's unit, eight characters wide
// ("440.0000", "-6.02060", "-oo" for a level of 0 or less); a switch's "On"
// or "Off"; a menu's entry position as a number.
ParamText numberText(const ParamEntry& row, float plain);

// The value as a person reads it: a menu's entry (the nearest one), a
// switch's "On" or "Off", or the number followed by its unit label.
ParamText valueText(const ParamEntry& row, float plain);
// The same without the unit, for formats that show the label beside it.
ParamText valueTextWithoutUnit(const ParamEntry& row, float plain);

// What a bare number, typed without its unit, stands for.
enum class BareNumber {
    InUnit,  // a number in the unit the value is shown in (decibels of a level)
    Plain,   // the plain value as the instrument stores it (a linear level)
};

// The plain value that typed text names, not held inside the range: an
// entry's name or whole position, "On"/"Off" (also yes/no, true/false, 1/0),
// or a number with or without the unit (any case, blanks around it). Nothing
// for a text that names no value of this parameter.
std::optional<double> plainFromText(const ParamEntry& row, std::string_view text,
                                    BareNumber bare = BareNumber::InUnit);

// Whether a plain value from plainFromText lies inside the parameter's range.
bool isInRange(const ParamEntry& row, double plain);

// The normalized value for typed text, held inside the range. Of the floats
// next to the nearest one, the one is taken whose text is the text of the
// value typed, so that a text read back and shown again stays the same text.
std::optional<float> normalizedFromText(const ParamEntry& row, std::string_view text,
                                        BareNumber bare = BareNumber::InUnit);

}  // namespace param_text
