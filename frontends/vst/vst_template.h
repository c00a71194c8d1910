// The VST 2.4 effect object of one Lumivox instance: translates the host's
// opcodes, texts, events and buffers into calls on the instrument, and the
// instrument's reports into host callbacks.
//
// Threads: processReplacing and processEvents run on the host's audio thread;
// setParameter and the chunk calls on any host thread (the peak guard and
// MIDI report from the audio thread).
#pragma once

#include <cstdint>

#include "audio_effect_x.h"
#include "instrument.h"
#include "midi_event_queue.h"

class LumivoxVst2;
class AEffEditor;

// Makes the instance's editor; the effect owns what it returns.
using EditorFactory = AEffEditor* (*)(LumivoxVst2* effect);

class LumivoxVst2 : public AudioEffectX, private InstrumentHost {
public:
    explicit LumivoxVst2(audioMasterCallback audioMaster, EditorFactory makeEditor = nullptr);
    ~LumivoxVst2() override;
    LumivoxVst2(const LumivoxVst2&) = delete;
    LumivoxVst2& operator=(const LumivoxVst2&) = delete;

    void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) override;
    void setParameter(int32_t index, float x) override;
    float getParameter(int32_t index) override;
    int32_t getProgram() override;
    void setProgram(int32_t program) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    void getParameterLabel(int32_t index, char* label) override;
    void getParameterDisplay(int32_t index, char* text) override;
    void getParameterName(int32_t index, char* text) override;
    bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override;
    bool setBypass(bool onOff) override;
    int32_t processEvents(VstEvents* events) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    int32_t getVendorVersion() override;
    int32_t canDo(const char* text) override;
    int32_t getChunk(void** data, bool isPreset) override;
    int32_t setChunk(void* data, int32_t byteSize, bool isPreset) override;

    [[nodiscard]] Instrument& instrument() { return core; }
    [[nodiscard]] const Instrument& instrument() const { return core; }
    // Shorthands of the instrument's, for the tests and tools that read them.
    [[nodiscard]] float paramValue(int32_t index) const { return core.paramValue(index); }
    [[nodiscard]] const ChordEngine& chordEngine() const { return core.chordEngine(); }
    [[nodiscard]] int32_t voiceNote(int32_t slot) const { return core.voiceNote(slot); }
    [[nodiscard]] int32_t voiceVelocity(int32_t slot) const { return core.voiceVelocity(slot); }
    [[nodiscard]] bool hasSeenNotes() const { return core.hasSeenNotes(); }

private:
    void automate(int32_t index, float normalized) override;
    void beginGesture(int32_t index) override;
    void endGesture(int32_t index) override;
    void reloadAll() override;
    void stateChanged() override;
    void deliver(const TimedMidi& event);

    Instrument core{this};
    // Audio thread only: the events of the block to come.
    MidiEventQueue pendingMidi;
};
