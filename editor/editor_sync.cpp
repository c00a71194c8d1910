// Keeping the window and the instrument in step: user changes go to the
// instrument, accepted changes come back to the controls. parameterChanged
// runs on any thread; everything else on the UI thread.
#include "editor.h"

void Editor::parameterChanged(int32_t index, float value) {
    if (!isParamIndex(index) || !windowOpen.load(std::memory_order_acquire)) {
        return;
    }
    if (std::this_thread::get_id() != uiThread.load(std::memory_order_relaxed)) {
        // The controls are not safe to touch while the UI thread draws them.
        pending.post(index, value);
        return;
    }
    updateControls(index, value);
}

void Editor::updateControls(int32_t index, float value) {
    if (frame == nullptr) {
        return;
    }
    const auto at = static_cast<size_t>(index);
    if (sliders[at] != nullptr) {
        sliders[at]->setValue(value);
    }
    if (onOffButtons[at] != nullptr) {
        onOffButtons[at]->setValue(value);
    }
    // Each control redraws only when what it shows changed: the read-only
    // rows come here at every idle.
    if (valueLabels[at] != nullptr) {
        // From the plain value the instrument stored, not from value.
        valueLabels[at]->setText(valueText(index).c_str());
    }
    if (numberDisplays[at] != nullptr) {
        numberDisplays[at]->setValue(value);
    }
    if (optionMenus[at] != nullptr) {
        optionMenus[at]->setValue(value);
        optionMenus[at]->setDirty(true);
    }
    if (index == kParamMidi) {
        showDimming();
    }
    if (index == kParamChords) {
        showHelp();  // it names the chord shown
    }
}

void Editor::idle() {
    if (frame != nullptr) {
        pending.drain([this](int32_t index, float value) { updateControls(index, value); });
        // Read-only values change without a report; taken before the window
        // draws, so that this idle already shows them.
        for (int32_t i = 0; i < kNumParams; ++i) {
            if (isReadOnly(i)) {
                updateControls(i, controls.getParameter(i));
            }
        }
        scaleMenu.idle(controls);
    }
    CGuiEditor::idle();
}

void Editor::close() {
    windowOpen.store(false, std::memory_order_release);
    pending.clear();
    textField = nullptr;
    helpLabel = nullptr;
    scaleMenu.forget();
    // Deleting the frame destroys its controls and ends a gesture under way.
    CGuiEditor::close();
}

void Editor::valueChanged(CDrawContext* /*context*/, CControl* control) {
    if (control == nullptr) {
        return;
    }
    const int32_t tag = control->getTag();
    if (tag == kScaleMenuTag) {
        scaleMenu.picked(static_cast<int32_t>(control->getValue()), controls);
        return;
    }
    if (!isParamIndex(tag)) {
        return;
    }
    controls.setParameterAutomated(tag, control->getValue());
    control->setDirty(true);
}

void Editor::beginEdit(int32_t tag) { controls.beginGesture(tag); }

void Editor::endEdit(int32_t tag) { controls.endGesture(tag); }
