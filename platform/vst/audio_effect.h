// Base of every effect: owns the record that the host holds, turns the host's
// dispatcher, parameter and process calls into virtual calls, and carries the
// requests back to the host. Called on whichever thread the host chooses; the
// fields that more than one host thread touches are atomics.
#pragma once

#include <atomic>
#include <cstdint>

#include "aeffect.h"

class AEffEditor;

class AudioEffect {
public:
    AudioEffect(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams);
    virtual ~AudioEffect();
    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    AEffect* getAeffect() { return &cEffect; }

    // Host requests; the defaults answer as an effect with no such feature.
    virtual intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                float opt);
    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}
    virtual void setSampleRate(float newRate);
    virtual void setBlockSize(int32_t newSize);
    virtual void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) = 0;
    virtual void setParameter(int32_t /*index*/, float /*value*/) {}
    virtual float getParameter(int32_t /*index*/) { return 0; }
    virtual void setParameterAutomated(int32_t index, float value);
    virtual int32_t getProgram() { return 0; }
    virtual void setProgram(int32_t /*program*/) {}
    virtual void setProgramName(char* /*name*/) {}
    virtual void getProgramName(char* name) { name[0] = '\0'; }
    virtual void getParameterLabel(int32_t /*index*/, char* label) { label[0] = '\0'; }
    virtual void getParameterDisplay(int32_t /*index*/, char* text) { text[0] = '\0'; }
    virtual void getParameterName(int32_t /*index*/, char* text) { text[0] = '\0'; }
    virtual bool canParameterBeAutomated(int32_t /*index*/) { return true; }
    virtual int32_t getVstVersion() { return kVstVersion; }
    // The state as one block of bytes, for effects whose programs are chunks.
    // getChunk answers its size and points data at memory the effect keeps
    // until the next call; setChunk answers 1 when it took the block.
    virtual int32_t getChunk(void** /*data*/, bool /*isPreset*/) { return 0; }
    virtual int32_t setChunk(void* /*data*/, int32_t /*byteSize*/, bool /*isPreset*/) { return 0; }

    float getSampleRate() const { return sampleRate.load(std::memory_order_relaxed); }
    int32_t getBlockSize() const { return blockSize.load(std::memory_order_relaxed); }
    AEffEditor* getEditor() const { return editor; }
    audioMasterCallback getHostCallback() const { return audioMaster; }

    // Gesture brackets around a user's change, for hosts that record automation.
    virtual bool beginEdit(int32_t index);
    virtual bool endEdit(int32_t index);

    // Called by the editor base when it is constructed and destroyed.
    void setEditor(AEffEditor* newEditor);

protected:
    void setNumInputs(int32_t inputs) { cEffect.numInputs = inputs; }
    void setNumOutputs(int32_t outputs) { cEffect.numOutputs = outputs; }
    void setUniqueID(int32_t id) { cEffect.uniqueID = id; }
    void canProcessReplacing(bool state = true) { setFlag(effFlagsCanReplacing, state); }
    void programsAreChunks(bool state = true) { setFlag(effFlagsProgramChunks, state); }
    void setFlag(int32_t flag, bool state);
    intptr_t callHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0) const;

    AEffect cEffect{};
    AEffEditor* editor = nullptr;  // owned; deleted with the effect

private:
    audioMasterCallback audioMaster;
    std::atomic<float> sampleRate{44100.0F};
    std::atomic<int32_t> blockSize{1024};
};
