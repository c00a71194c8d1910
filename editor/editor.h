// The plug-in's window: one row of controls for each of the parameters 0 to
// 9 and Smooth, and the two menus for the chord and the voice selection,
// kept in step with the instrument in both directions; a field to type a
// value in, and a line at the top that explains the control under the
// pointer or with the keyboard.
//
// Threads: open, close, idle and valueChanged run on the UI thread.
// parameterChanged runs on whichever thread changed the parameter; off the UI
// thread it only records the value, and idle applies it.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <thread>

#include "gui_editor.h"
#include "horizontal_slider.h"
#include "identity.h"
#include "instrument_controls.h"
#include "instrument_listener.h"
#include "on_off_button.h"
#include "option_menu.h"
#include "param_display.h"
#include "param_ids.h"
#include "param_text.h"
#include "pending_parameters.h"
#include "scale_menu.h"
#include "text_edit.h"

// Rows 0 to 9 get a row of controls in the columns; 10 and 11 only their
// menus; Smooth a row below the menus.
inline constexpr int32_t kNumControlRows = kParamMidi + 1;
constexpr bool hasControlRow(int32_t index) {
    return (index >= 0 && index < kNumControlRows) || index == kParamSmooth;
}

class Editor : public CGuiEditor,
               public CControlListener,
               private CTextEditListener,
               private InstrumentView {
public:
    // Shows and changes controls' instrument, which it hears from as its view.
    explicit Editor(InstrumentControls& controls);
    ~Editor() override;
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    bool open(void* parentWindow) override;
    void close() override;
    void idle() override;
    void parameterChanged(int32_t index, float value) override;
    void beginEdit(int32_t tag) override;
    void endEdit(int32_t tag) override;
    void valueChanged(CDrawContext* context, CControl* control) override;
    void editRequested(CControl* control) override;
    void focusChanged(CView* view) override;
    void hoverChanged(CView* view) override;

    // The controls of the open window, by parameter index; null where a row
    // has no such control.
    std::array<CHorizontalSlider*, kNumParams> sliders{};
    std::array<CTextLabel*, kNumParams> valueLabels{};
    std::array<CTextLabel*, kNumParams> nameLabels{};
    std::array<CParamDisplay*, kNumParams> numberDisplays{};
    std::array<COptionMenu*, kNumParams> optionMenus{};
    std::array<COnOffButton*, kNumParams> onOffButtons{};
    // The field values are typed in, hidden while no one types.
    CTextEdit* textField = nullptr;
    // The explanation of the control under the pointer or with the keyboard.
    CTextLabel* helpLabel = nullptr;
    // What the field says of a text that names no value.
    static constexpr const char* kUnreadable = "not a value";
    // The Scala scale's menu and description line.
    ScaleMenu scaleMenu;

private:
    using Images = std::array<CBitmap*, 5>;
    [[nodiscard]] bool isReadOnly(int32_t index) const;
    [[nodiscard]] ParamText valueText(int32_t index) const;
    void updateControls(int32_t index, float value);
    void addNameLabels(CFrame& window, const Images& images);
    void addSlidersAndButtons(CFrame& window, const Images& images);
    void addNumberDisplays(CFrame& window, const Images& images);
    void addValueLabels(CFrame& window, const Images& images);
    void addMenu(CFrame& window, int32_t index, const CRect& size);
    void addHelpAndField(CFrame& window);
    void textEntered(CTextEdit& field, const std::string& text) override;
    void textCancelled(CTextEdit& field) override;
    // The row a view belongs to, or -1.
    [[nodiscard]] int32_t paramOfView(const CView* view) const;
    // The row's control that takes the keyboard, or null.
    [[nodiscard]] CControl* keyControl(int32_t index) const;
    void showDimming();
    void showHelp();

    // The window is open and uiThread holds the thread that opened it. The
    // audio thread reads both, so neither may hide a lock.
    static_assert(std::atomic<bool>::is_always_lock_free);
    static_assert(std::atomic<std::thread::id>::is_always_lock_free);
    std::atomic<bool> windowOpen{false};
    std::atomic<std::thread::id> uiThread{};
    PendingParameters<kNumParams> pending;
    InstrumentControls& controls;
};

// The tag of a control that is no parameter: the scale's menu.
inline constexpr int32_t kScaleMenuTag = kNumParams + 1;
