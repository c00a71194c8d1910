// The two interfaces through which the instrument speaks to the outside: its
// front end, which carries changes to the host, and a view (the editor),
// which shows every accepted change. Both are called on the thread that made
// the change, the audio thread included, so implementations never allocate,
// lock or wait.
#pragma once

#include <cstdint>

class InstrumentHost {
public:
    InstrumentHost() = default;
    virtual ~InstrumentHost() = default;
    InstrumentHost(const InstrumentHost&) = delete;
    InstrumentHost& operator=(const InstrumentHost&) = delete;

    // A value that the instrument itself changed (peak guard, MIDI, the voice
    // selection's reports) or that the user set in the editor: the host
    // records it as automation.
    virtual void automate(int32_t index, float normalized) = 0;
    // The user grabbed or released a control.
    virtual void beginGesture(int32_t index) = 0;
    virtual void endGesture(int32_t index) = 0;
    // Every value may have changed at once (a restored state): re-read them.
    virtual void reloadAll() = 0;
    // Something outside the parameters changed (a scale loaded from the
    // editor): a host that saves only changed sessions must save this one.
    virtual void stateChanged() {}
};

class InstrumentView {
public:
    InstrumentView() = default;
    virtual ~InstrumentView() = default;
    InstrumentView(const InstrumentView&) = delete;
    InstrumentView& operator=(const InstrumentView&) = delete;

    // Told of every parameter change that the instrument accepted.
    virtual void parameterChanged(int32_t index, float normalized) = 0;
};
