// The first-start registration; any thread.
#include "first_start.h"

std::vector<Setting> firstStartSettings() {
    // Smooth 5 ms: a keyboard's notes start and end without a click.
    return {{"MIDI", "on"},  {"1Harm", "100"}, {"2Harm", "45"},     {"3Harm", "25"},
            {"4Harm", "12"}, {"5Harm", "6"},   {"Volume", "-12dB"}, {"Smooth", "5"}};
}
