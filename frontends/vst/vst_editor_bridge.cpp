#include "vst_editor_bridge.h"

CVstEditorBridge::CVstEditorBridge(AudioEffect* effect, std::unique_ptr<CGuiEditor> window)
    : AEffEditor(effect), gui(std::move(window)) {
    const CRect& size = gui->getSize();
    rect.top = static_cast<int16_t>(size.top);
    rect.left = static_cast<int16_t>(size.left);
    rect.bottom = static_cast<int16_t>(size.bottom);
    rect.right = static_cast<int16_t>(size.right);
}

CVstEditorBridge::~CVstEditorBridge() = default;

bool CVstEditorBridge::getRect(ERect** size) {
    if (size == nullptr) {
        return false;
    }
    *size = &rect;
    return true;
}

bool CVstEditorBridge::open(void* parentWindow) {
    AEffEditor::open(parentWindow);
    return gui->open(parentWindow);
}

void CVstEditorBridge::close() {
    gui->close();
    AEffEditor::close();
}

void CVstEditorBridge::idle() { gui->idle(); }
