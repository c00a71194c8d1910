// Drawing and dragging of the horizontal slider; UI thread.
#include "horizontal_slider.h"

#include <algorithm>
#include <cmath>

#include "bitmap.h"
#include "draw/draw_context.h"

CHorizontalSlider::CHorizontalSlider(const CRect& size, CControlListener* listener, int32_t tag,
                                     int32_t minPos, int32_t maxPos, CBitmap* handle,
                                     CBitmap* background, CPoint offset, int32_t style)
    : CControl(size, listener, tag, background),
      minPos(minPos),
      maxPos(maxPos),
      handle(handle),
      backgroundOffset(offset),
      style(style) {
    if (handle != nullptr) {
        handle->remember();
    }
}

CHorizontalSlider::~CHorizontalSlider() {
    if (handle != nullptr) {
        handle->forget();
    }
}

int32_t CHorizontalSlider::handleLeft() const {
    const float shown = (style & kRight) != 0 ? 1.0F - value : value;
    const double travel = static_cast<double>(maxPos - minPos);
    return minPos + static_cast<int32_t>(std::lround(std::clamp(shown, 0.0F, 1.0F) * travel));
}

void CHorizontalSlider::draw(CDrawContext& context) {
    if (background != nullptr) {
        context.drawBitmap(*background, size, backgroundOffset, false);
    } else {
        context.fillRect(size, kBlackCColor);
    }
    if (handle != nullptr) {
        const int32_t left = handleLeft();
        const int32_t top = size.top + handleOffset.y;
        context.drawBitmap(*handle,
                           {left, top, left + handle->getWidth(), top + handle->getHeight()},
                           {0, 0}, true);
    }
}

bool CHorizontalSlider::onMouseDown(CPoint where) {
    const int32_t width = handle != nullptr ? handle->getWidth() : 0;
    const int32_t left = handleLeft();
    // A grab on the handle keeps it under the pointer; a click on the track
    // centres the handle there.
    grabOffset = where.x >= left && where.x < left + width ? where.x - left : width / 2;
    beginEdit();
    dragTo(where);
    return true;
}

bool CHorizontalSlider::onClick(CPoint where, int32_t modifiers, bool doubleClick) {
    if (doubleClick || (modifiers & kControlModifier) != 0) {
        // The first press of a double click has moved the handle already and
        // ended its gesture; the reset is a gesture of its own.
        changeInOneGesture(defaultValue);
        return false;
    }
    return onMouseDown(where);
}

bool CHorizontalSlider::onKeyDown(GuiKey key, uint32_t character, int32_t modifiers) {
    const float step = (modifiers & kShiftModifier) != 0 ? kFineKeyStep : kKeyStep;
    // Right and up raise the value whichever end the slider starts from.
    switch (key) {
    case GuiKey::Right:
    case GuiKey::Up:
        changeInOneGesture(std::clamp(value + step, 0.0F, 1.0F));
        return true;
    case GuiKey::Left:
    case GuiKey::Down:
        changeInOneGesture(std::clamp(value - step, 0.0F, 1.0F));
        return true;
    case GuiKey::Home:
        changeInOneGesture(0.0F);
        return true;
    case GuiKey::End:
        changeInOneGesture(1.0F);
        return true;
    case GuiKey::Enter:
        if (listener != nullptr) {
            listener->editRequested(this);
        }
        return true;
    case GuiKey::Character:
        startTyping(character, modifiers);
        return true;
    default:
        return false;
    }
}

void CHorizontalSlider::onMouseMoved(CPoint where) { dragTo(where); }

void CHorizontalSlider::onMouseUp(CPoint where) {
    dragTo(where);
    endEdit();
}

void CHorizontalSlider::dragTo(CPoint where) {
    if (maxPos <= minPos) {
        return;
    }
    const double position = static_cast<double>(where.x - grabOffset - minPos) / (maxPos - minPos);
    float newValue = static_cast<float>(std::clamp(position, 0.0, 1.0));
    if ((style & kRight) != 0) {
        newValue = 1.0F - newValue;
    }
    if (newValue != value) {
        setValue(newValue);
        reportChange();
    }
}
