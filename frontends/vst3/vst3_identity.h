// Who the VST3 class is, as the factory reports it and the bundle's
// moduleinfo.json repeats it. Constants only.
#pragma once

#include <array>
#include <cstdint>

namespace vst3_identity {

// The class ID as the four words of its GUID, in the order it is written.
inline constexpr std::array<uint32_t, 4> kClassWords{0x4C756D69, 0x766F7833, 0x51756966,
                                                     0x656E0001};
inline constexpr const char* kCategory = "Audio Module Class";
// As the factory gives them, separated by "|".
inline constexpr const char* kSubCategories = "Instrument|Synth";
inline constexpr const char* kUrl = "https://lumivox.example.org/";
// The interface version the module is written against.
inline constexpr const char* kSdkVersion = "VST 3.7.0";
inline constexpr int32_t kManyInstances = 0x7FFFFFFF;

}  // namespace vst3_identity
