// Calls into the effect as a host built by the same compiler does. Host thread.
#include "effect_calls.h"

namespace effect_calls {

AEffect* createEffect(EntryPoint entry, audioMasterCallback audioMaster) {
    return entry(audioMaster);
}

intptr_t dispatch(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                  float opt) {
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

void processReplacing(AEffect* effect, float** inputs, float** outputs, int32_t frames) {
    effect->processReplacing(effect, inputs, outputs, frames);
}

void setParameter(AEffect* effect, int32_t index, float value) {
    effect->setParameter(effect, index, value);
}

float getParameter(AEffect* effect, int32_t index) { return effect->getParameter(effect, index); }

}  // namespace effect_calls
