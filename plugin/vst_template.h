// The effect object that the host talks to: identity, programs, parameters,
// MIDI and the audio callback of one Lumivox instance. Each instance owns its
// engine and its live parameter table.
//
// Threads: processReplacing and processEvents run on the host's audio thread;
// setParameter on any host thread (the peak guard and MIDI call it from the
// audio thread). Fields that more than one thread touches are Relaxed.
#pragma once

#include <array>
#include <cstdint>

#include "audio_effect_x.h"
#include "chord_engine.h"
#include "param_table.h"
#include "relaxed.h"

constexpr int kNumVoiceSlots = 5;
constexpr int kOverflowSlot = kNumVoiceSlots;  // takes a note that finds no slot; never read

class CVSTTemplate;
class AEffEditor;

// Makes the instance's editor; the effect owns what it returns.
using EditorFactory = AEffEditor* (*)(CVSTTemplate* effect);

class CVSTTemplate : public AudioEffectX {
public:
    explicit CVSTTemplate(audioMasterCallback audioMaster, EditorFactory makeEditor = nullptr);
    ~CVSTTemplate() override;
    CVSTTemplate(const CVSTTemplate&) = delete;
    CVSTTemplate& operator=(const CVSTTemplate&) = delete;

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

    // Table accessors; the index must be 0 to kNumParams - 1.
    float paramValue(int32_t index) const { return params.value(index); }
    int8_t paramKind(int32_t index) const { return params.row(index).kind; }
    uint8_t paramReadOnly(int32_t index) const { return params.row(index).readOnly; }
    void storeNormalized(int32_t index, float x);

    void applyParameter(int32_t index, float x);
    void handlePeak();
    void updateVoicesFromNotes();

    const CChordEngine& chordEngine() const { return engine; }
    int32_t voiceNote(int32_t slot) const { return voiceNotes[slot]; }
    int32_t voiceVelocity(int32_t slot) const { return voiceVelocities[slot]; }
    bool hasSeenNotes() const { return notesSeen; }

private:
    bool acceptsValue(int32_t index, float x) const;
    void selectVoice(float x);
    void takeNote(int32_t status, int32_t note, int32_t velocity);

    char programName[kVstMaxProgNameLen + 1]{};
    std::array<Relaxed<float>, kNumParams> paramCache{};
    // Audio thread only: the thread that delivers events.
    std::array<int32_t, kNumVoiceSlots + 1> voiceNotes{};
    std::array<int32_t, kNumVoiceSlots + 1> voiceVelocities{};
    Relaxed<bool> notesSeen{false};

    CChordEngine engine;
    ParamTable params;
};

// The frequency of a MIDI note, rounded as the synth expects: the exponent,
// the power and the product are each single precision.
float noteFrequency(int32_t note);
