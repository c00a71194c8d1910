// The one-line explanations that the editor shows for the control under the
// pointer or with the keyboard: what a parameter does, in plain words, and
// for the chord menu what its current chord is. Pure functions, any thread.
#pragma once

#include <cstdint>
#include <string>

// The line for parameter index showing the normalized value; empty for an
// index without one.
std::string helpLine(int32_t index, float normalized);
