// What an editor needs of an instrument: the parameters' values and texts, and
// a way to change them as the user does. The instrument itself provides it;
// a front end whose editor runs apart from the sound (in another process)
// provides its own. UI thread, except where noted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class InstrumentView;

class InstrumentControls {
public:
    InstrumentControls() = default;
    virtual ~InstrumentControls() = default;
    InstrumentControls(const InstrumentControls&) = delete;
    InstrumentControls& operator=(const InstrumentControls&) = delete;

    // Normalized value as hosts read it; 0 for an index out of range.
    [[nodiscard]] virtual float getParameter(int32_t index) const = 0;
    // Plain value in the parameter's unit, whose texts the parameter's row
    // and the text functions give; the index must be in range.
    [[nodiscard]] virtual float plainValue(int32_t index) const = 0;

    // The user's change: takes effect and is reported to the host.
    virtual void setParameterAutomated(int32_t index, float normalized) = 0;
    virtual void beginGesture(int32_t index) = 0;
    virtual void endGesture(int32_t index) = 0;

    // The loaded Scala scale's description line, empty when none is loaded;
    // and loading one from its texts (the mapping's may be empty; an empty
    // scale clears it), which answers the message that refuses it. A front end that cannot carry
    // a scale to its instrument keeps these defaults.
    [[nodiscard]] virtual std::string scaleDescription() const { return {}; }
    // Counts the scales loaded and cleared, so that an editor can tell
    // cheaply when to read the description again. Any thread.
    [[nodiscard]] virtual uint32_t scaleChanges() const { return 0; }
    virtual std::optional<std::string> loadScaleTexts(std::string_view scl, std::string_view kbm) {
        (void)scl;
        (void)kbm;
        return std::string("here the host loads scales: its file chooser for the plug-in's scale");
    }

    // The view that hears every accepted change, or null. Set before the
    // first change can arrive from another thread; the view outlives it.
    virtual void setView(InstrumentView* view) = 0;
};
