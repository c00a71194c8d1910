// How the render host calls into a loaded effect: every call from the host to
// the module goes through these, so that the 32-bit Windows host can make each
// call the way a host built with another compiler does, with the stack aligned
// to 4 bytes only. Called on the host's one thread.
#pragma once

#include <cstdint>

#include "aeffect.h"
#include "module_library.h"

namespace effect_calls {

using EntryPoint = VstEntry;

AEffect* createEffect(EntryPoint entry, audioMasterCallback audioMaster);

intptr_t dispatch(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                  float opt);
void processReplacing(AEffect* effect, float** inputs, float** outputs, int32_t frames);
void setParameter(AEffect* effect, int32_t index, float value);
float getParameter(AEffect* effect, int32_t index);

}  // namespace effect_calls
