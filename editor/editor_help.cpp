// The editor's explanations; pure functions.
#include "editor_help.h"

#include <array>
#include <cmath>

#include "param_ids.h"
#include "param_table.h"

namespace {

// One per chord menu entry, in the entries' order.
constexpr std::array<const char*, 5> kChordHelp{
    "Akordy (chord): DUR, major: root, major third, fifth",
    "Akordy (chord): MOL, minor: root, minor third, fifth",
    "Akordy (chord): TON, one tone: the root alone",
    "Akordy (chord): DUR7, major with the minor seventh",
    "Akordy (chord): DUR12, DUR7 with the octave on top",
};

// The chord has no case because helpLine answers for it first. A parameter without a case, such as
// the tuning, gets an empty line. Texts must stay short: the label that shows them is 340 pixels
// wide.
const char* plainHelp(int32_t index) {
    switch (index) {
    case kParamBypass:
        return "Bypass: On passes the input through, silent";
    case kParamNote:
        return "Note: the chord's root in Hz; MIDI notes set it";
    case kParamHarm1:
        return "1Harm: level of the fundamental, the lowest partial";
    case kParamHarm2:
        return "2Harm: level of the 2nd harmonic, an octave up";
    case kParamHarm3:
        return "3Harm: level of the 3rd harmonic, octave and fifth";
    case kParamHarm4:
        return "4Harm: level of the 4th harmonic, two octaves up";
    case kParamHarm5:
        return "5Harm: level of the 5th harmonic";
    case kParamVolume:
        return "Volume: the output level; peaks lower it";
    case kParamPeaking:
        return "Peaking: On lets peaks pass without lowering Volume";
    case kParamMidi:
        return "MIDI: On plays the notes you hold, not the chord";
    case kParamSelect:
        return "Vyber (select): which voice the Harm levels set";
    case kParamSmooth:
        return "Smooth: fade time of level changes; 0 is instant";
    default:
        return "";
    }
}

}  // namespace

// Despite its name, normalized holds the entry number for the chord parameter; for all others it
// is not used.
std::string helpLine(int32_t index, float normalized) {
    if (index == kParamChords) {
        const double entry = std::trunc(static_cast<double>(normalized));
        // Tested before the cast, since converting a negative number or NaN to size_t is
        // undefined. A value of 3.7 truncates to 3 and gives the DUR7 line; 5.0 is past the last
        // entry and gets the general line below, as does NaN.
        if (entry >= 0.0 && entry < static_cast<double>(kChordHelp.size())) {
            return kChordHelp[static_cast<size_t>(entry)];
        }
        return "Akordy (chord): the chord the voices play";
    }
    // Callers may pass any index, -1 included; those outside the parameters give an empty line.
    if (!isParamIndex(index)) {
        return "";
    }
    return plainHelp(index);
}
