// The entries of the two menus, in the order of the values they stand for.
#pragma once

#include <array>

inline constexpr std::array<const char*, 5> kChordMenuTexts{"DUR", "MOL", "TON", "DUR7", "DUR12"};
inline constexpr std::array<const char*, 6> kVoiceMenuTexts{"All the same", "First",  "Second",
                                                            "Third",        "Fourth", "Fifth"};
