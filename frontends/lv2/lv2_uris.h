// The names the bundle, the plug-in and its UI share: the plug-in's and the
// UI's URIs, the state's keys and the messages between plug-in and UI.
// Constants only.
#pragma once

#define LUMIVOX_LV2_URI "https://lumivox.example.org/plugins/lumivox"

namespace lv2_uris {

inline constexpr const char* kPlugin = LUMIVOX_LV2_URI;
inline constexpr const char* kUi = LUMIVOX_LV2_URI "#ui";
inline constexpr const char* kPresetPrefix = LUMIVOX_LV2_URI "#preset-";

// State: the instrument's own binary form, and the control ports' values as
// the plug-in last read them (so that a restore knows which port values are
// the saved ones and not a user's move).
inline constexpr const char* kStateKey = LUMIVOX_LV2_URI "#state";
inline constexpr const char* kPortsKey = LUMIVOX_LV2_URI "#ports";

// Plug-in to UI: every plain value the instrument holds (Harm1 to 5
// those of the selected voice), as an object of type kValues whose kPlain is
// a vector of floats.
inline constexpr const char* kValues = LUMIVOX_LV2_URI "#Values";
inline constexpr const char* kPlain = LUMIVOX_LV2_URI "#plain";
// UI to plug-in: send the values now (kRequest); take a value for a port
// (kSet with kIndex and kValue, in the port's unit), which the UI also writes
// to the port, for the case that the port already holds it.
inline constexpr const char* kRequest = LUMIVOX_LV2_URI "#Request";
inline constexpr const char* kSet = LUMIVOX_LV2_URI "#Set";
inline constexpr const char* kIndex = LUMIVOX_LV2_URI "#index";
inline constexpr const char* kValue = LUMIVOX_LV2_URI "#value";

// The Scala files, as patch:writable properties whose values are atom:Path:
// a host shows each as a file chooser and sets it with patch:Set.
inline constexpr const char* kScaleFile = LUMIVOX_LV2_URI "#scale";
inline constexpr const char* kMappingFile = LUMIVOX_LV2_URI "#mapping";

}  // namespace lv2_uris
