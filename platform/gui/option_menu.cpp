// The pop-up menu and its list of entries; UI thread.
#include "option_menu.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "bitmap.h"
#include "draw/draw_context.h"
#include "frame.h"

namespace {

constexpr CColor kHighlight{64, 64, 64, 255};

// The open list: lives in the frame above every other view until the next click.
class PopupList : public CView {
public:
    explicit PopupList(COptionMenu& menu) : CView(menu.popupRect()), menu(menu) {}

    void draw(CDrawContext& context) override { menu.drawEntryList(context, highlighted); }

    bool onMouseDown(CPoint where) override {
        const int32_t index = entryAt(where);
        if (index >= 0) {
            menu.pick(index);
        }
        return false;
    }

    void onMouseMoved(CPoint where) override {
        const int32_t index = entryAt(where);
        if (index != highlighted) {
            highlighted = index;
            setDirty();
        }
    }

    // Up and down walk the entries, Enter or Space picks; the frame closes
    // the list after a pick and on Escape.
    bool onKeyDown(GuiKey key, uint32_t /*character*/, int32_t /*modifiers*/) override {
        const int32_t last = menu.getNbEntries() - 1;
        const int32_t from = highlighted >= 0 ? highlighted : menu.getCurrentIndex();
        switch (key) {
        case GuiKey::Up:
        case GuiKey::Left:
            highlight(std::max(0, from - 1));
            return true;
        case GuiKey::Down:
        case GuiKey::Right:
            highlight(std::min(last, from + 1));
            return true;
        case GuiKey::Home:
            highlight(0);
            return true;
        case GuiKey::End:
            highlight(last);
            return true;
        case GuiKey::Enter:
        case GuiKey::Space:
            if (from >= 0) {
                menu.pick(from);
            }
            return false;  // done: the frame closes the list
        default:
            return false;
        }
    }

private:
    void highlight(int32_t index) {
        if (index != highlighted) {
            highlighted = index;
            setDirty();
        }
    }

    [[nodiscard]] int32_t entryAt(CPoint where) const {
        if (!size.contains(where)) {
            return -1;
        }
        const int32_t index = (where.y - size.top) / COptionMenu::kEntryHeight;
        return index < menu.getNbEntries() ? index : -1;
    }

    COptionMenu& menu;
    int32_t highlighted = -1;
};

}  // namespace

COptionMenu::COptionMenu(const CRect& size, CControlListener* listener, int32_t tag,
                         CBitmap* background, CBitmap* backgroundWhileClicked, int32_t /*style*/)
    : CControl(size, listener, tag, background), backgroundWhileClicked(backgroundWhileClicked) {
    if (backgroundWhileClicked != nullptr) {
        backgroundWhileClicked->remember();
    }
}

COptionMenu::~COptionMenu() {
    if (frame != nullptr) {
        frame->closePopupOf(this);
    }
    if (backgroundWhileClicked != nullptr) {
        backgroundWhileClicked->forget();
    }
}

void COptionMenu::addEntry(const char* text, int32_t index) {
    const std::string entry = text != nullptr ? text : "";
    if (index < 0 || index >= getNbEntries()) {
        entries.push_back(entry);
    } else {
        entries.insert(entries.begin() + index, entry);
    }
    setDirty();
}

const char* COptionMenu::getEntry(int32_t index) const {
    return index >= 0 && index < getNbEntries() ? entries[static_cast<size_t>(index)].c_str() : "";
}

void COptionMenu::setValue(float newValue) {
    if (!std::isfinite(newValue)) {
        return;
    }
    const double position = std::trunc(static_cast<double>(newValue));
    if (position < 0.0 || position >= static_cast<double>(getNbEntries())) {
        return;
    }
    current = static_cast<int32_t>(position);
    value = static_cast<float>(current);
    setDirty();
}

void COptionMenu::draw(CDrawContext& context) {
    if (background != nullptr && background->isLoaded()) {
        context.drawBitmap(*background, size, {0, 0}, false);
    } else {
        context.fillRect(size, backColor);
    }
    context.frameRect(size, frameColor);
    context.drawText(getEntry(current), size, font, fontColor, horiAlign);
}

bool COptionMenu::onMouseDown(CPoint /*where*/) {
    if (frame != nullptr && getNbEntries() > 0 &&
        !frame->openNativeMenu(*this, {size.left, size.bottom})) {
        frame->openPopup(this, std::make_unique<PopupList>(*this));
    }
    return false;
}

bool COptionMenu::onKeyDown(GuiKey key, uint32_t character, int32_t modifiers) {
    const int32_t last = getNbEntries() - 1;
    switch (key) {
    case GuiKey::Space:
    case GuiKey::Enter:
        onMouseDown({size.left, size.bottom});
        return true;
    case GuiKey::Up:
    case GuiKey::Left:
        pick(std::max(0, current - 1));
        return true;
    case GuiKey::Down:
    case GuiKey::Right:
        pick(std::min(last, current + 1));
        return true;
    case GuiKey::Home:
        pick(0);
        return true;
    case GuiKey::End:
        pick(last);
        return true;
    case GuiKey::Character:
        startTyping(character, modifiers);
        return true;
    default:
        return false;
    }
}

void COptionMenu::pick(int32_t index) {
    if (index < 0 || index >= getNbEntries()) {
        return;
    }
    changeInOneGesture(static_cast<float>(index));
}

CRect COptionMenu::popupRect() const {
    // Below the menu's top edge, pushed up and left as far as needed to stay
    // inside the frame.
    const int32_t height = kEntryHeight * getNbEntries();
    CRect list{size.left, size.top, size.right, size.top + height};
    if (frame != nullptr) {
        const CRect bounds = frame->getViewSize();
        const int32_t up = std::max(0, list.bottom - bounds.bottom);
        list.top = std::max(bounds.top, list.top - up);
        list.bottom = list.top + height;
        const int32_t leftBy = std::max(0, list.right - bounds.right);
        list.left -= leftBy;
        list.right -= leftBy;
    }
    return list;
}

void COptionMenu::drawEntryList(CDrawContext& context, int32_t highlighted) const {
    const CRect list = popupRect();
    context.fillRect(list, backColor);
    for (int32_t i = 0; i < getNbEntries(); ++i) {
        const CRect line{list.left, list.top + i * kEntryHeight, list.right,
                         list.top + (i + 1) * kEntryHeight};
        if (i == highlighted || (highlighted < 0 && i == current)) {
            context.fillRect(line, kHighlight);
        }
        context.drawText(getEntry(i), line, font, fontColor, horiAlign);
    }
    context.frameRect(list, frameColor == backColor ? fontColor : frameColor);
}
