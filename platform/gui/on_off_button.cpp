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
    beginEdit();
    setValue(value == 0.0F ? 1.0F : 0.0F);
    reportChange();
    endEdit();
    return false;
}
