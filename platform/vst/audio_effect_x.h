// The 2.x extensions of the effect base: events, identity texts, categories and
// capabilities.
#pragma once

#include "audio_effect.h"

class AudioEffectX : public AudioEffect {
public:
    AudioEffectX(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams);

    intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                        float opt) override;
    void resume() override;

    virtual int32_t processEvents(VstEvents* /*events*/) { return 0; }
    virtual bool getProgramNameIndexed(int32_t /*category*/, int32_t /*index*/, char* /*text*/) {
        return false;
    }
    virtual bool setBypass(bool /*onOff*/) { return false; }
    virtual bool getEffectName(char* /*name*/) { return false; }
    virtual bool getVendorString(char* /*text*/) { return false; }
    virtual bool getProductString(char* /*text*/) { return false; }
    virtual int32_t getVendorVersion() { return 0; }
    virtual int32_t canDo(const char* /*text*/) { return 0; }
    virtual int32_t getTailSize() { return 0; }
    virtual VstPlugCategory getPlugCategory();

protected:
    void isSynth(bool state = true);
    // Asks the host to deliver MIDI; 2.4 hosts also go by canDo.
    void wantEvents();
};
