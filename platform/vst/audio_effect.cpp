#include "audio_effect.h"

#include <cmath>

#include "aeff_editor.h"

namespace {

AudioEffect* effectOf(AEffect* e) {
    return e != nullptr ? static_cast<AudioEffect*>(e->object) : nullptr;
}

// The trampolines are the only way in from the host. Nothing may unwind into a
// host compiled with another runtime, so each one answers 0 on any exception.
intptr_t VST_CALL dispatchTrampoline(AEffect* e, int32_t opcode, int32_t index, intptr_t value,
                                     void* ptr, float opt) {
    AudioEffect* effect = effectOf(e);
    if (effect == nullptr) {
        return 0;
    }
    try {
        if (opcode == effClose) {
            effect->dispatcher(opcode, index, value, ptr, opt);
            delete effect;
            return 1;
        }
        return effect->dispatcher(opcode, index, value, ptr, opt);
    } catch (...) {
        return 0;
    }
}

void VST_CALL processReplacingTrampoline(AEffect* e, float** inputs, float** outputs,
                                         int32_t sampleFrames) {
    if (AudioEffect* effect = effectOf(e)) {
        effect->processReplacing(inputs, outputs, sampleFrames);
    }
}

void VST_CALL setParameterTrampoline(AEffect* e, int32_t index, float value) {
    if (AudioEffect* effect = effectOf(e)) {
        effect->setParameter(index, value);
    }
}

float VST_CALL getParameterTrampoline(AEffect* e, int32_t index) {
    AudioEffect* effect = effectOf(e);
    return effect != nullptr ? effect->getParameter(index) : 0.0F;
}

}  // namespace

AudioEffect::AudioEffect(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams)
    : audioMaster(audioMaster) {
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = dispatchTrampoline;
    // Version 1 hosts call the accumulating entry; no 2.4 host does, and replacing
    // is the better answer than a null pointer for those that try.
    cEffect.process = processReplacingTrampoline;
    cEffect.setParameter = setParameterTrampoline;
    cEffect.getParameter = getParameterTrampoline;
    cEffect.numPrograms = numPrograms;
    cEffect.numParams = numParams;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.ioRatio = 1.0F;
    cEffect.object = this;
    cEffect.uniqueID = fourCharCode('N', 'o', 'E', 'f');
    cEffect.version = 1;
    cEffect.processReplacing = processReplacingTrampoline;
}

AudioEffect::~AudioEffect() { delete editor; }

void AudioEffect::setEditor(AEffEditor* newEditor) {
    editor = newEditor;
    setFlag(effFlagsHasEditor, newEditor != nullptr);
}

void AudioEffect::setFlag(int32_t flag, bool state) {
    cEffect.flags = state ? (cEffect.flags | flag) : (cEffect.flags & ~flag);
}

intptr_t AudioEffect::callHost(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                               float opt) const {
    return audioMaster != nullptr
               ? audioMaster(const_cast<AEffect*>(&cEffect), opcode, index, value, ptr, opt)
               : 0;
}

void AudioEffect::setSampleRate(float newRate) {
    // A rate that is not a positive number would turn every oscillator step into
    // NaN or infinity; such a request is ignored.
    if (std::isfinite(newRate) && newRate > 0) {
        sampleRate.store(newRate, std::memory_order_relaxed);
    }
}

void AudioEffect::setBlockSize(int32_t newSize) {
    if (newSize > 0) {
        blockSize.store(newSize, std::memory_order_relaxed);
    }
}

void AudioEffect::setParameterAutomated(int32_t index, float value) {
    setParameter(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

bool AudioEffect::beginEdit(int32_t index) { return callHost(audioMasterBeginEdit, index) != 0; }

bool AudioEffect::endEdit(int32_t index) { return callHost(audioMasterEndEdit, index) != 0; }

intptr_t AudioEffect::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                 float opt) {
    auto* text = static_cast<char*>(ptr);
    switch (opcode) {
    case effOpen:
        open();
        return 0;
    case effClose:
        close();
        return 0;
    case effSetProgram:
        if (value >= 0 && value < cEffect.numPrograms) {
            setProgram(static_cast<int32_t>(value));
        }
        return 0;
    case effGetProgram:
        return getProgram();
    case effSetProgramName:
        if (text != nullptr) {
            setProgramName(text);
        }
        return 0;
    case effGetProgramName:
        if (text != nullptr) {
            getProgramName(text);
        }
        return 0;
    case effGetParamLabel:
        if (text != nullptr) {
            getParameterLabel(index, text);
        }
        return 0;
    case effGetParamDisplay:
        if (text != nullptr) {
            getParameterDisplay(index, text);
        }
        return 0;
    case effGetParamName:
        if (text != nullptr) {
            getParameterName(index, text);
        }
        return 0;
    case effGetChunk:
        return getChunk(static_cast<void**>(ptr), index != 0);
    case effSetChunk:
        if (value < 0 || value > INT32_MAX) {
            return 0;
        }
        return setChunk(ptr, static_cast<int32_t>(value), index != 0);
    case effSetSampleRate:
        setSampleRate(opt);
        return 0;
    case effSetBlockSize:
        if (value > 0 && value <= INT32_MAX) {
            setBlockSize(static_cast<int32_t>(value));
        }
        return 0;
    case effMainsChanged:
        if (value != 0) {
            resume();
        } else {
            suspend();
        }
        return 0;
    case effEditGetRect:
        if (editor == nullptr || ptr == nullptr) {
            return 0;
        }
        return editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
    case effEditOpen:
        return editor != nullptr && editor->open(ptr) ? 1 : 0;
    case effEditClose:
        if (editor != nullptr) {
            editor->close();
        }
        return 0;
    case effEditIdle:
        if (editor != nullptr) {
            editor->idle();
        }
        return 0;
    default:
        return 0;
    }
}
