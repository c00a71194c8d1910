// Size, open and idle of the kit's editor base; UI thread.
#include "aeff_gui_editor.h"

AEffGUIEditor::AEffGUIEditor(AudioEffect* effect) : AEffEditor(effect) {}

AEffGUIEditor::~AEffGUIEditor() {
    delete frame;
    frame = nullptr;
}

bool AEffGUIEditor::getRect(ERect** size) {
    if (size == nullptr) {
        return false;
    }
    *size = &rect;
    return true;
}

bool AEffGUIEditor::open(void* window) {
    AEffEditor::open(window);
    return false;
}

void AEffGUIEditor::idle() {
    if (frame != nullptr) {
        frame->idle();
    }
}
