// Who the instrument is, as every front end, the render tool and the tests
// declare it. Constants only.
#pragma once

#include <cstdint>

#include "lumivox_version.h"
#include "param_ids.h"

namespace identity {

inline constexpr const char* kEffectName = "Lumivox";
inline constexpr const char* kVendorName = "Quillfen";
inline constexpr const char* kProductName = "Harmolux";
inline constexpr const char* kDefaultProgramName = "Velisande";
// Hosts compare the vendor version to tell a newer module from an older one
// and may treat a change as a different plug-in: it moves with the major
// version only, so every 1.x release declares 1.
inline constexpr int32_t kVendorVersion = LUMIVOX_VERSION_MAJOR;
// The release as users read it, e.g. "1.4.0", and its parts.
inline constexpr const char* kVersionText = LUMIVOX_VERSION_TEXT;
inline constexpr int32_t kVersionMinor = LUMIVOX_VERSION_MINOR;
inline constexpr int32_t kVersionPatch = LUMIVOX_VERSION_PATCH;
inline constexpr int32_t kNumPrograms = 1;
inline constexpr int32_t kNumInputs = 2;
inline constexpr int32_t kNumOutputs = 2;
inline constexpr int32_t kNumParameters = kNumParams;
// The four characters of the unique ID, in the order they are read.
inline constexpr char kUniqueIdText[5] = "QMTV";
inline constexpr int32_t kUniqueId =
    static_cast<int32_t>((static_cast<uint32_t>('Q') << 24) | (static_cast<uint32_t>('M') << 16) |
                         (static_cast<uint32_t>('T') << 8) | static_cast<uint32_t>('V'));
// Base name of the VST module file, without the platform's extension.
inline constexpr const char* kModuleBaseName = "Lumivox";
// The CLAP plug-in's ID: hosts save sessions under it, so it never changes.
inline constexpr const char* kClapId = "org.example.lumivox";

// Text limits the instrument keeps to, which every front end can carry.
inline constexpr int32_t kMaxParamTextLen = 8;
inline constexpr int32_t kMaxProgramNameLen = 24;
inline constexpr int32_t kMaxEffectNameLen = 32;
inline constexpr int32_t kMaxVendorTextLen = 64;

}  // namespace identity
