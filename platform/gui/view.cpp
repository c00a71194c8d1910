// Value, tag and gesture bookkeeping shared by all controls; UI thread.
#include "view.h"

#include "bitmap.h"
#include "frame.h"

CControl::CControl(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background)
    : CView(size), listener(listener), tag(tag), background(background) {
    if (background != nullptr) {
        background->remember();
    }
}

CControl::~CControl() {
    if (background != nullptr) {
        background->forget();
    }
}

void CControl::setValue(float newValue) {
    if (newValue != value) {
        value = newValue;
        setDirty(true);
    }
}

void CView::setVisible(bool newVisible) {
    if (visible == newVisible) {
        return;
    }
    visible = newVisible;
    setDirty();
    // What it covered, or what it leaves, is drawn again.
    if (frame != nullptr) {
        frame->invalidate(size);
    }
}

void CView::setDimmed(bool newDimmed) {
    if (dimmed != newDimmed) {
        dimmed = newDimmed;
        setDirty();
    }
}

void CControl::changeInOneGesture(float newValue) {
    if (newValue == value) {
        return;  // a key at the end of the range tells the host nothing
    }
    beginEdit();
    setValue(newValue);
    reportChange();
    endEdit();
}

void CControl::startTyping(uint32_t character, int32_t modifiers) {
    if (listener == nullptr || frame == nullptr) {
        return;
    }
    listener->editRequested(this);
    CView* field = frame->getFocus();
    if (field != nullptr && field != this) {
        field->onKeyDown(GuiKey::Character, character, modifiers);
    }
}

void CControl::cancelGesture() { endEdit(); }

void CControl::beginEdit() {
    if (editing) {
        return;
    }
    editing = true;
    if (frame != nullptr) {
        frame->beginEdit(tag);
    }
}

void CControl::endEdit() {
    if (!editing) {
        return;
    }
    editing = false;
    if (frame != nullptr) {
        frame->endEdit(tag);
    }
}

void CControl::reportChange() {
    if (listener != nullptr) {
        listener->valueChanged(nullptr, this);
    }
}
