// Open, close and idle of the kit's editor base; UI thread.
#include "gui_editor.h"

CGuiEditor::CGuiEditor(const CRect& size) : size(size) {}

CGuiEditor::~CGuiEditor() {
    delete frame;
    frame = nullptr;
}

bool CGuiEditor::open(void* window) {
    parentWindow = window;
    return false;
}

void CGuiEditor::close() {
    delete frame;
    frame = nullptr;
    parentWindow = nullptr;
}

void CGuiEditor::idle() {
    if (frame != nullptr) {
        frame->idle();
    }
}
