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

bool CGuiEditor::openTopLevel(const char* title) {
    close();
    topLevel = PlatformTopLevelWindow::create(title != nullptr ? title : "", size);
    if (topLevel == nullptr) {
        return false;
    }
    // The derived editor builds its frame as it does inside a host's window.
    open(topLevel->nativeHandle());
    if (frame == nullptr || !frame->hasWindow()) {
        close();
        return false;
    }
    return true;
}

bool CGuiEditor::closeRequested() const {
    return topLevel != nullptr && topLevel->closeRequested();
}

void CGuiEditor::close() {
    delete frame;
    frame = nullptr;
    parentWindow = nullptr;
    // The frame's window lives inside the top-level one and goes first.
    topLevel.reset();
}

void CGuiEditor::idle() {
    if (topLevel != nullptr) {
        topLevel->processEvents();
    }
    if (frame != nullptr) {
        frame->idle();
    }
}
