// Parameter indices and kind codes: the vocabulary the effect, its editor and
// the command-line host share.
#pragma once

#include <cstdint>

enum ParamIndex : int32_t {
    kParamBypass = 0,
    kParamNote,
    kParamHarm1,
    kParamHarm2,
    kParamHarm3,
    kParamHarm4,
    kParamHarm5,
    kParamVolume,
    kParamPeaking,
    kParamMidi,
    kParamChords,
    kParamSelect,
    // Added after the twelve so that their indices keep their meaning.
    kParamSmooth,
    kNumParams
};

enum ParamKind : int8_t {
    kKindLinear = 1,
    kKindDecibel = 2,
    kKindHertz = 3,
    kKindMillis = 4,
    kKindPercent = 5,
    kKindInteger = 6,
    kKindLog = 7,
    kKindOnOff = 8,
};

constexpr bool isParamIndex(int32_t index) { return index >= 0 && index < kNumParams; }
