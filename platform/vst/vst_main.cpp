// The module's exported entry. The effect itself comes from createEffectInstance,
// which the plug-in that links this file defines.
#include "audio_effect.h"

AudioEffect* createEffectInstance(audioMasterCallback audioMaster);

VST_EXPORT AEffect* VSTPluginMain(audioMasterCallback audioMaster) {
    if (audioMaster == nullptr || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0) == 0) {
        return nullptr;
    }
    AudioEffect* effect = nullptr;
    try {
        effect = createEffectInstance(audioMaster);
    } catch (...) {
        return nullptr;
    }
    return effect != nullptr ? effect->getAeffect() : nullptr;
}

#if !defined(_WIN32)
// Older hosts look the entry up as "main"; on Windows a module-definition alias
// does the same.
VST_EXPORT AEffect* vstMainAlias(audioMasterCallback audioMaster) __asm__("main");
AEffect* vstMainAlias(audioMasterCallback audioMaster) { return VSTPluginMain(audioMaster); }
#endif
