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
