// Ownership, mouse routing and redraw of the frame's views; UI thread.
#include "frame.h"

#include <algorithm>

#include "draw/draw_context.h"
#include "gui_editor.h"
#include "option_menu.h"

namespace {

// The keyboard's mark: a frame in the kit's yellow just inside the view.
constexpr CColor kFocusColor{255, 200, 0, 255};
// What lies over a view that has no effect at the moment.
constexpr CColor kDimVeil{0, 0, 0, 150};

}  // namespace

CFrame::CFrame(const CRect& size, void* parent, CGuiEditor* editor, double scale)
    : CView(size), editor(editor), scale(clampScale(scale)) {
    window = PlatformWindow::create(parent, size, this->scale, *this);
}

CFrame::~CFrame() {
    *alive = false;
    // A gesture cut short still has to reach the host as finished.
    if (captured != nullptr) {
        captured->cancelGesture();
        captured = nullptr;
    }
    popup.reset();
    popupOwner = nullptr;
    focused = nullptr;
    hovered = nullptr;
    while (!views.empty()) {
        views.pop_back();
    }
    window.reset();
}

void CFrame::addView(CView* view) {
    if (view == nullptr) {
        return;
    }
    view->attachTo(this);
    view->setDirty(true);
    views.emplace_back(view);
}

void CFrame::idle() {
    if (window == nullptr) {
        return;
    }
    window->processEvents();
    window->update();
}

void CFrame::setScale(double newScale) {
    newScale = clampScale(newScale);
    if (newScale == scale) {
        return;
    }
    scale = newScale;
    damaged = size;
    if (window != nullptr) {
        window->setScale(scale);
    }
}

void CFrame::draw(CDrawContext& context) { paint(context, true); }

CRect CFrame::paint(CDrawContext& context, bool everything) {
    CRect area = everything ? size : damaged;
    for (const auto& view : views) {
        if (view->isDirty()) {
            area = area.united(view->getViewSize());
        }
    }
    if (popup != nullptr && popup->isDirty()) {
        area = area.united(popup->getViewSize());
    }
    if (!area.isEmpty()) {
        drawArea(context, area);
    }
    damaged = {};
    return area;
}

bool CFrame::needsPaint() const {
    if (!damaged.isEmpty() || (popup != nullptr && popup->isDirty())) {
        return true;
    }
    for (const auto& view : views) {
        if (view->isDirty()) {
            return true;
        }
    }
    return false;
}

void CFrame::drawArea(CDrawContext& context, const CRect& area) {
    context.setClip(area);
    if (!isTransparent) {
        context.fillRect(area, backgroundColor);
    }
    for (const auto& view : views) {
        if (view->isVisible() && view->getViewSize().intersects(area)) {
            drawView(context, *view);
        }
        view->setDirty(false);
    }
    if (popup != nullptr) {
        if (popup->getViewSize().intersects(area)) {
            popup->draw(context);
        }
        popup->setDirty(false);
    }
}

void CFrame::drawView(CDrawContext& context, CView& view) {
    view.draw(context);
    if (view.isDimmed()) {
        context.fillRect(view.getViewSize(), kDimVeil);
    }
    if (&view == focused) {
        context.frameRect(view.getViewSize(), kFocusColor);
    }
}

void CFrame::setFocus(CView* view) {
    if (view != nullptr && (!view->takesFocus() || !view->isVisible())) {
        return;
    }
    if (view == focused) {
        return;
    }
    CView* before = focused;
    focused = view;
    if (before != nullptr) {
        before->setDirty();
        before->onFocusChanged(false);
    }
    if (focused != nullptr) {
        focused->setDirty();
        focused->onFocusChanged(true);
        if (window != nullptr) {
            window->setKeyboardFocus();
        }
    }
    if (editor != nullptr) {
        editor->focusChanged(focused);
    }
}

void CFrame::moveFocus(bool forward) {
    std::vector<CView*> order;
    for (const auto& view : views) {
        if (view->takesFocus() && view->isVisible() && view->getMouseEnabled()) {
            order.push_back(view.get());
        }
    }
    if (order.empty()) {
        return;
    }
    // Reading order: rows from the top, each from the left.
    std::stable_sort(order.begin(), order.end(), [](const CView* a, const CView* b) {
        const CRect& r = a->getViewSize();
        const CRect& s = b->getViewSize();
        return r.top != s.top ? r.top < s.top : r.left < s.left;
    });
    const auto at = std::find(order.begin(), order.end(), focused);
    const auto count = static_cast<ptrdiff_t>(order.size());
    ptrdiff_t next = 0;
    if (at == order.end()) {
        next = forward ? 0 : count - 1;
    } else {
        next = ((at - order.begin()) + (forward ? 1 : count - 1)) % count;
    }
    setFocus(order[static_cast<size_t>(next)]);
}

CView* CFrame::viewAt(CPoint where) const {
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        CView& view = **it;
        if (view.isVisible() && view.getMouseEnabled() && view.getViewSize().contains(where)) {
            return &view;
        }
    }
    return nullptr;
}

void CFrame::setHovered(CView* view) {
    if (view != hovered) {
        hovered = view;
        if (editor != nullptr) {
            editor->hoverChanged(hovered);
        }
    }
}

void CFrame::onKey(GuiKey key, uint32_t character, int32_t modifiers) {
    if (popup != nullptr) {
        // A key the list does not walk with (Enter after its pick, Escape)
        // ends it.
        if (!popup->onKeyDown(key, character, modifiers)) {
            closePopup();
        }
        return;
    }
    if (captured != nullptr) {
        return;  // the mouse has the control
    }
    // The zoom keys, as browsers and editors have them (= is + unshifted),
    // whichever control has the keyboard; where the host cannot take a new
    // size they do nothing.
    if (key == GuiKey::Character && (modifiers & kControlModifier) != 0 &&
        (character == U'+' || character == U'=' || character == U'-' || character == U'0')) {
        if (editor != nullptr) {
            editor->zoom(character == U'-'   ? CGuiEditor::Zoom::Out
                         : character == U'0' ? CGuiEditor::Zoom::Reset
                                             : CGuiEditor::Zoom::In);
        }
        return;
    }
    if (focused != nullptr && focused->onKeyDown(key, character, modifiers)) {
        return;
    }
    if (key == GuiKey::Tab || key == GuiKey::BackTab) {
        const bool backwards = key == GuiKey::BackTab || (modifiers & kShiftModifier) != 0;
        moveFocus(!backwards);
    }
}

void CFrame::onSystemScale(double newScale) {
    if (editor != nullptr) {
        editor->systemScaleChanged(newScale);
    }
}

void CFrame::beginEdit(int32_t tag) {
    if (editor != nullptr) {
        editor->beginEdit(tag);
    }
}

void CFrame::endEdit(int32_t tag) {
    if (editor != nullptr) {
        editor->endEdit(tag);
    }
}

bool CFrame::openNativeMenu(COptionMenu& menu, CPoint where) {
    if (window == nullptr) {
        return false;
    }
    std::vector<std::string> entries;
    entries.reserve(static_cast<size_t>(menu.getNbEntries()));
    for (int32_t i = 0; i < menu.getNbEntries(); ++i) {
        entries.emplace_back(menu.getEntry(i));
    }
    // The menu waits for the user inside the system's message loop, where
    // the host may close the window: nothing of it may be touched after that.
    const std::shared_ptr<bool> stillOpen = alive;
    const int32_t picked = window->popupMenu(entries, menu.getCurrentIndex(), where);
    if (picked == PlatformWindow::kNoNativeMenu) {
        return false;
    }
    if (*stillOpen) {
        menu.pick(picked);
    }
    return true;
}

void CFrame::openPopup(COptionMenu* owner, std::unique_ptr<CView> list) {
    closePopup();
    popup = std::move(list);
    popupOwner = owner;
    popup->attachTo(this);
    popup->setDirty(true);
}

void CFrame::closePopupOf(const COptionMenu* owner) {
    if (popup != nullptr && popupOwner == owner) {
        closePopup();
    }
}

void CFrame::closePopup() {
    if (popup != nullptr) {
        damaged = damaged.united(popup->getViewSize());
        popup.reset();
    }
    popupOwner = nullptr;
}

void CFrame::onPointerDown(CPoint where, int32_t modifiers, bool doubleClick) {
    if (popup != nullptr) {
        // Any click ends the list; one on an entry picks it first.
        popup->onMouseDown(where);
        closePopup();
        return;
    }
    if (captured != nullptr) {
        return;
    }
    if (window != nullptr) {
        window->setKeyboardFocus();
    }
    CView* view = viewAt(where);
    // A click elsewhere takes the keyboard from a field being typed in.
    setFocus(view != nullptr && view->takesFocus() ? view : nullptr);
    if (view != nullptr && view->onClick(where, modifiers, doubleClick)) {
        captured = view;
    }
}

void CFrame::onPointerMoved(CPoint where) {
    if (captured != nullptr) {
        captured->onMouseMoved(where);
    } else if (popup != nullptr) {
        popup->onMouseMoved(where);
    } else {
        setHovered(size.contains(where) ? viewAt(where) : nullptr);
    }
}

void CFrame::onPointerUp(CPoint where) {
    if (captured != nullptr) {
        CView* view = captured;
        captured = nullptr;
        view->onMouseUp(where);
    }
}
