// Drawing and toggling of the on/off button; UI thread.
#include "on_off_button.h"

#include "bitmap.h"
#include "draw/draw_context.h"

COnOffButton::COnOffButton(const CRect& size, CControlListener* listener, int32_t tag,
                           CBitmap* background, int32_t /*style*/)
    : CControl(size, listener, tag, background) {}

void COnOffButton::draw(CDrawContext& context) {
    if (background == nullptr) {
        context.fillRect(size, value == 0.0F ? kGreyCColor : kWhiteCColor);
        return;
    }
    const int32_t faceTop = value == 0.0F ? 0 : background->getHeight() / 2;
    context.drawBitmap(*background, size, {0, faceTop}, false);
}

bool COnOffButton::onMouseDown(CPoint /*where*/) {
    changeInOneGesture(value == 0.0F ? 1.0F : 0.0F);
    return false;
}

bool COnOffButton::onKeyDown(GuiKey key, uint32_t /*character*/, int32_t /*modifiers*/) {
    if (key == GuiKey::Space || key == GuiKey::Enter) {
        changeInOneGesture(value == 0.0F ? 1.0F : 0.0F);
        return true;
    }
    return false;
}
