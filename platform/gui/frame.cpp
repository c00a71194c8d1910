// Ownership, mouse routing and redraw of the frame's views; UI thread.
#include "frame.h"

#include "draw/draw_context.h"
#include "gui_editor.h"
#include "option_menu.h"

CFrame::CFrame(const CRect& size, void* parent, CGuiEditor* editor) : CView(size), editor(editor) {
    window = PlatformWindow::create(parent, size, *this);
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
        if (view->getViewSize().intersects(area)) {
            view->draw(context);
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

void CFrame::onPointerDown(CPoint where) {
    if (popup != nullptr) {
        // Any click ends the list; one on an entry picks it first.
        popup->onMouseDown(where);
        closePopup();
        return;
    }
    if (captured != nullptr) {
        return;
    }
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        CView& view = **it;
        if (view.getMouseEnabled() && view.getViewSize().contains(where)) {
            if (view.onMouseDown(where)) {
                captured = &view;
            }
            return;
        }
    }
}

void CFrame::onPointerMoved(CPoint where) {
    if (captured != nullptr) {
        captured->onMouseMoved(where);
    } else if (popup != nullptr) {
        popup->onMouseMoved(where);
    }
}

void CFrame::onPointerUp(CPoint where) {
    if (captured != nullptr) {
        CView* view = captured;
        captured = nullptr;
        view->onMouseUp(where);
    }
}
