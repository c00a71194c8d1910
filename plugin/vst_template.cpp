#include "vst_template.h"

#include <cstring>

#include "vst_strings.h"

namespace {

constexpr int32_t kUniqueId = fourCharCode('Q', 'M', 'T', 'V');
constexpr const char* kEffectName = "Lumivox";
constexpr const char* kVendorName = "Quillfen";
constexpr const char* kProductName = "Harmolux";
constexpr const char* kDefaultProgramName = "Velisande";
constexpr int32_t kVendorVersion = 1;
constexpr int32_t kNumPrograms = 1;

}  // namespace

CVSTTemplate::CVSTTemplate(audioMasterCallback audioMaster, EditorFactory makeEditor)
    : AudioEffectX(audioMaster, kNumPrograms, kNumParams) {
    setNumInputs(2);
    setNumOutputs(2);
    setUniqueID(kUniqueId);
    canProcessReplacing(true);
    for (int32_t slot = 0; slot < kNumVoiceSlots; ++slot) {
        voiceNotes[slot] = -1;
        voiceVelocities[slot] = 0;
    }
    // The cache starts where the table starts, so that a host restoring a value
    // whose normalized form is 0 (Note at its minimum, say) is obeyed.
    for (int32_t i = 0; i < kNumParams; ++i) {
        paramCache[i] = normalizedFromPlain(params.row(i), params.row(i).defaultValue);
    }
    isSynth(true);
    vst_strncpy(programName, kDefaultProgramName, kVstMaxProgNameLen);
    if (makeEditor != nullptr) {
        makeEditor(this);  // registers itself with this effect
    }
    // Initial application: plain defaults straight into the engine.
    for (int32_t i = 0; i < kNumParams; ++i) {
        applyParameter(i, params.row(i).defaultValue);
    }
}

CVSTTemplate::~CVSTTemplate() = default;

int32_t CVSTTemplate::getProgram() { return 0; }

void CVSTTemplate::setProgram(int32_t /*program*/) {}

void CVSTTemplate::setProgramName(char* name) { vst_strncpy(programName, name, kVstMaxProgNameLen); }

void CVSTTemplate::getProgramName(char* name) { vst_strncpy(name, programName, kVstMaxProgNameLen); }

bool CVSTTemplate::getProgramNameIndexed(int32_t /*category*/, int32_t index, char* text) {
    if (index != 0) {
        return false;
    }
    vst_strncpy(text, programName, kVstMaxProgNameLen);
    return true;
}

bool CVSTTemplate::setBypass(bool onOff) {
    setParameter(kParamBypass, onOff ? 1.0F : 0.0F);
    return false;
}

bool CVSTTemplate::getEffectName(char* name) {
    vst_strncpy(name, kEffectName, kVstMaxEffectNameLen);
    return true;
}

bool CVSTTemplate::getVendorString(char* text) {
    vst_strncpy(text, kVendorName, kVstMaxVendorStrLen);
    return true;
}

bool CVSTTemplate::getProductString(char* text) {
    vst_strncpy(text, kProductName, kVstMaxProductStrLen);
    return true;
}

int32_t CVSTTemplate::getVendorVersion() { return kVendorVersion; }

int32_t CVSTTemplate::canDo(const char* text) {
    // Several hosts send MIDI only to plug-ins that claim it here.
    for (const char* capability : {"receiveVstEvents", "receiveVstMidiEvent", "receiveVstMidiEvents"}) {
        if (std::strcmp(text, capability) == 0) {
            return 1;
        }
    }
    return 0;
}

void CVSTTemplate::storeNormalized(int32_t index, float x) {
    params.setValue(index, plainFromNormalized(params.row(index), x));
}

float CVSTTemplate::getParameter(int32_t index) {
    return isParamIndex(index) ? normalizedFromPlain(params.row(index), params.value(index)) : 0.0F;
}

void CVSTTemplate::getParameterName(int32_t index, char* text) {
    vst_strncpy(text, isParamIndex(index) ? params.row(index).name : "", kVstMaxParamStrLen);
}

void CVSTTemplate::getParameterLabel(int32_t index, char* label) {
    vst_strncpy(label, isParamIndex(index) ? params.row(index).label : "", kVstMaxParamStrLen);
}

void CVSTTemplate::getParameterDisplay(int32_t index, char* text) {
    if (isParamIndex(index)) {
        formatDisplay(params.row(index), params.value(index), text);
    }
}
