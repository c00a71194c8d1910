// Base of an effect's editor as the effect and the host see it: the window
// handle that the host hands over, the size question, idle, and the hooks that
// keep the editor informed of parameter changes.
#pragma once

#include <cstdint>

#include "aeffect.h"

class AudioEffect;

class AEffEditor {
public:
    explicit AEffEditor(AudioEffect* effect);
    virtual ~AEffEditor();
    AEffEditor(const AEffEditor&) = delete;
    AEffEditor& operator=(const AEffEditor&) = delete;

    virtual AudioEffect* getEffect() { return effect; }
    virtual bool getRect(ERect** rect);
    virtual bool open(void* window);
    virtual void close();
    virtual bool isOpen() { return systemWindow != nullptr; }
    virtual void idle() {}
    virtual bool onKeyDown(VstKeyCode& /*keyCode*/) { return false; }
    virtual bool onKeyUp(VstKeyCode& /*keyCode*/) { return false; }
    virtual bool onWheel(float /*distance*/) { return false; }
    virtual bool setKnobMode(int32_t /*mode*/) { return false; }

    // Told of every parameter change that the effect accepted, on the thread
    // that made it.
    virtual void setParameter(int32_t /*index*/, float /*value*/) {}
    virtual void beginEdit(int32_t index);
    virtual void endEdit(int32_t index);

protected:
    AudioEffect* effect;
    void* systemWindow = nullptr;
};
