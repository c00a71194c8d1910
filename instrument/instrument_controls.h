// What an editor needs of an instrument: the parameters' values and texts, and
// a way to change them as the user does. The instrument itself provides it;
// a front end whose editor runs apart from the sound (in another process)
// provides its own. UI thread, except where noted.
#pragma once

#include <cstdint>

class InstrumentView;

class InstrumentControls {
public:
    InstrumentControls() = default;
    virtual ~InstrumentControls() = default;
    InstrumentControls(const InstrumentControls&) = delete;
    InstrumentControls& operator=(const InstrumentControls&) = delete;

    // Normalized value as hosts read it; 0 for an index out of range.
    [[nodiscard]] virtual float getParameter(int32_t index) const = 0;
    // Texts of at most identity::kMaxParamTextLen characters; text must hold
    // one more. Empty for an index out of range.
    virtual void getParameterName(int32_t index, char* text) const = 0;
    virtual void getParameterLabel(int32_t index, char* text) const = 0;
    virtual void getParameterDisplay(int32_t index, char* text) const = 0;
    // The index must be in range.
    [[nodiscard]] virtual int8_t paramKind(int32_t index) const = 0;
    [[nodiscard]] virtual bool paramReadOnly(int32_t index) const = 0;

    // The user's change: takes effect and is reported to the host.
    virtual void setParameterAutomated(int32_t index, float normalized) = 0;
    virtual void beginGesture(int32_t index) = 0;
    virtual void endGesture(int32_t index) = 0;

    // The view that hears every accepted change, or null. Set before the
    // first change can arrive from another thread; the view outlives it.
    virtual void setView(InstrumentView* view) = 0;
};
