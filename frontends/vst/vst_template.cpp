#include "vst_template.h"

#include <cstring>

#include "aeff_editor.h"
#include "bounded_text.h"
#include "param_text.h"

LumivoxVst2::LumivoxVst2(audioMasterCallback audioMaster, EditorFactory makeEditor)
    : AudioEffectX(audioMaster, identity::kNumPrograms, identity::kNumParameters) {
    setNumInputs(identity::kNumInputs);
    setNumOutputs(identity::kNumOutputs);
    setUniqueID(identity::kUniqueId);
    canProcessReplacing(true);
    isSynth(true);
    // The whole state travels as one chunk: the parameters cannot hold
    // every voice's levels.
    programsAreChunks(true);
    if (makeEditor != nullptr) {
        makeEditor(this);  // registers itself with this effect
    }
}

LumivoxVst2::~LumivoxVst2() {
    // The editor hears from the instrument, so it goes first.
    delete editor;
    editor = nullptr;
}

int32_t LumivoxVst2::getProgram() { return 0; }

void LumivoxVst2::setProgram(int32_t /*program*/) {}

void LumivoxVst2::setProgramName(char* name) { core.setProgramName(name); }

void LumivoxVst2::getProgramName(char* name) { core.getProgramName(name); }

bool LumivoxVst2::getProgramNameIndexed(int32_t /*category*/, int32_t index, char* text) {
    if (index != 0) {
        return false;
    }
    core.getProgramName(text);
    return true;
}

bool LumivoxVst2::setBypass(bool onOff) {
    setParameter(kParamBypass, onOff ? 1.0F : 0.0F);
    return false;
}

bool LumivoxVst2::getEffectName(char* name) {
    vst_strncpy(name, identity::kEffectName, kVstMaxEffectNameLen);
    return true;
}

bool LumivoxVst2::getVendorString(char* text) {
    vst_strncpy(text, identity::kVendorName, kVstMaxVendorStrLen);
    return true;
}

bool LumivoxVst2::getProductString(char* text) {
    vst_strncpy(text, identity::kProductName, kVstMaxProductStrLen);
    return true;
}

int32_t LumivoxVst2::getVendorVersion() { return identity::kVendorVersion; }

int32_t LumivoxVst2::canDo(const char* text) {
    // Several hosts send MIDI only to plug-ins that claim it here.
    for (const char* capability :
         {"receiveVstEvents", "receiveVstMidiEvent", "receiveVstMidiEvents"}) {
        if (std::strcmp(text, capability) == 0) {
            return 1;
        }
    }
    return 0;
}

void LumivoxVst2::setParameter(int32_t index, float x) { core.setParameter(index, x); }

float LumivoxVst2::getParameter(int32_t index) { return core.getParameter(index); }

// VST 2.4 hosts give eight characters for each text; the instrument's are cut to them.
void LumivoxVst2::getParameterName(int32_t index, char* text) {
    vst_strncpy(text, isParamIndex(index) ? paramRow(index).name : "", kVstMaxParamStrLen);
}

void LumivoxVst2::getParameterLabel(int32_t index, char* label) {
    vst_strncpy(label, isParamIndex(index) ? paramRow(index).label : "", kVstMaxParamStrLen);
}

void LumivoxVst2::getParameterDisplay(int32_t index, char* text) {
    if (isParamIndex(index)) {
        const ParamText shown = param_text::numberText(paramRow(index), core.paramValue(index));
        vst_strncpy(text, shown.c_str(), kVstMaxParamStrLen);
    }
}

void LumivoxVst2::automate(int32_t index, float normalized) {
    callHost(audioMasterAutomate, index, 0, nullptr, normalized);
}

void LumivoxVst2::beginGesture(int32_t index) { beginEdit(index); }

void LumivoxVst2::endGesture(int32_t index) { endEdit(index); }
