// Typed values, the keyboard's way between the rows, the dimming of what
// waits in the current mode and the explanation line. UI thread.
#include "editor.h"
#include "editor_help.h"
#include "param_modes.h"
#include "param_table.h"

// Opens the typing field for a control's parameter. After close textField is null, and the scale's
// menu has a tag that is no parameter, so both cases end early.
void Editor::editRequested(CControl* control) {
    if (control == nullptr || textField == nullptr || frame == nullptr) {
        return;
    }
    const int32_t index = control->getTag();
    if (!isParamIndex(index) || isReadOnly(index)) {
        return;
    }
    // Over the value's text, where a row has one; over the menu otherwise.
    const auto at = static_cast<size_t>(index);
    // The control's own rectangle serves only if the row has neither a value text nor a menu.
    CRect place = control->getViewSize();
    if (valueLabels[at] != nullptr) {
        place = valueLabels[at]->getViewSize();
    } else if (optionMenus[at] != nullptr) {
        place = optionMenus[at]->getViewSize();
    }
    // The index becomes the field's tag, from which textEntered and textCancelled learn the
    // parameter.
    textField->begin(place, "", index);
}

// A text that names no value leaves the field open with a message, so the user can correct it; the
// instrument is not touched.
void Editor::textEntered(CTextEdit& field, const std::string& text) {
    const int32_t index = field.getTag();
    if (!isParamIndex(index)) {
        field.end();
        return;
    }
    const std::optional<float> value = param_text::normalizedFromText(paramRow(index), text);
    if (!value.has_value()) {
        field.showError(kUnreadable);
        return;
    }
    field.end();
    // A typed value is one edit, as a drag is.
    controls.beginGesture(index);
    // The controls are not set here: the accepted value comes back through parameterChanged.
    controls.setParameterAutomated(index, *value);
    controls.endGesture(index);
    frame->setFocus(keyControl(index));
}

void Editor::textCancelled(CTextEdit& field) {
    const int32_t index = field.getTag();
    // Focus returns to the row only if nothing has it; a control that took it in the meantime
    // keeps it.
    if (frame != nullptr && isParamIndex(index) && frame->getFocus() == nullptr) {
        frame->setFocus(keyControl(index));
    }
}

// Each index has at most one of the three controls, so the order of the tests does not matter.
CControl* Editor::keyControl(int32_t index) const {
    if (!isParamIndex(index)) {
        return nullptr;
    }
    const auto at = static_cast<size_t>(index);
    if (sliders[at] != nullptr) {
        return sliders[at];
    }
    if (onOffButtons[at] != nullptr) {
        return onOffButtons[at];
    }
    return optionMenus[at];
}

int32_t Editor::paramOfView(const CView* view) const {
    // Needed because the tables contain nulls: a null view would match the first empty entry and
    // pass for parameter 0.
    if (view == nullptr) {
        return -1;
    }
    // While a value is being typed, the field counts as its parameter's row, so the explanation
    // stays.
    if (view == textField) {
        return textField->getTag();
    }
    for (size_t i = 0; i < kNumParams; ++i) {
        if (view == sliders[i] || view == onOffButtons[i] || view == optionMenus[i] ||
            view == valueLabels[i] || view == numberDisplays[i] || view == nameLabels[i]) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// Called when the window opens and when the MIDI parameter changes, as the mode alone decides
// which rows wait.
void Editor::showDimming() {
    if (frame == nullptr) {
        return;
    }
    const float midi = controls.getParameter(kParamMidi);
    for (int32_t i = 0; i < kNumParams; ++i) {
        const bool waits = !paramActsInMode(i, midi);
        const auto at = static_cast<size_t>(i);
        for (CView* view :
             std::array<CView*, 6>{sliders[at], onOffButtons[at], optionMenus[at], valueLabels[at],
                                   numberDisplays[at], nameLabels[at]}) {
            // A row fills only some of the six tables, so null entries are normal.
            if (view != nullptr) {
                view->setDimmed(waits);
            }
        }
    }
}

void Editor::showHelp() {
    if (frame == nullptr || helpLabel == nullptr) {
        return;
    }
    // The pointer's control first; the keyboard's while the pointer is away.
    int32_t index = paramOfView(frame->getHovered());
    // This also covers a pointer that rests on something that is no parameter's view.
    if (index < 0) {
        index = paramOfView(frame->getFocus());
    }
    helpLabel->setText(index >= 0 ? helpLine(index, controls.getParameter(index)).c_str() : "");
}

// The view is ignored because showHelp asks the frame for both hover and focus; the frame must
// already hold the new state when it reports.
void Editor::focusChanged(CView* /*view*/) { showHelp(); }

void Editor::hoverChanged(CView* /*view*/) { showHelp(); }
