#include "vst_editor_bridge.h"

VstEditorBridge::VstEditorBridge(AudioEffect* effect, std::unique_ptr<CGuiEditor> window)
    : AEffEditor(effect), gui(std::move(window)) {
    const CRect& size = gui->getSize();
    rect.top = static_cast<int16_t>(size.top);
    rect.left = static_cast<int16_t>(size.left);
    rect.bottom = static_cast<int16_t>(size.bottom);
    rect.right = static_cast<int16_t>(size.right);
}

VstEditorBridge::~VstEditorBridge() = default;

bool VstEditorBridge::getRect(ERect** size) {
    if (size == nullptr) {
        return false;
    }
    *size = &rect;
    return true;
}

bool VstEditorBridge::open(void* parentWindow) {
    AEffEditor::open(parentWindow);
    return gui->open(parentWindow);
}

void VstEditorBridge::close() {
    gui->close();
    AEffEditor::close();
}

void VstEditorBridge::idle() { gui->idle(); }
