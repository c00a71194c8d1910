// The editor's window content: owns the views it shows, routes the mouse to
// them, redraws what changed at idle, and hosts one open pop-up list at a
// time. UI thread only.
#pragma once

#include <memory>
#include <vector>

#include "platform_window.h"
#include "view.h"

class CGuiEditor;
class COptionMenu;

class CFrame : public CView, private PlatformWindowClient {
public:
    // parent: the host's window; null gives a frame with no window, which
    // only draws where it is told to.
    // scale: device pixels per logical one (see toDevice).
    CFrame(const CRect& size, void* parent, CGuiEditor* editor, double scale = 1.0);
    ~CFrame() override;
    CFrame(const CFrame&) = delete;
    CFrame& operator=(const CFrame&) = delete;

    void setTransparency(bool transparent) { isTransparent = transparent; }
    void setBackgroundColor(CColor color) { backgroundColor = color; }
    // From now on the frame owns view.
    void addView(CView* view);
    [[nodiscard]] const std::vector<std::unique_ptr<CView>>& getViews() const { return views; }

    // Input and redraw of dirty views; the host's idle call drives it.
    void idle();
    // The window takes the device size of the new scale and is drawn anew.
    void setScale(double newScale);
    [[nodiscard]] double getScale() const { return scale; }
    // Draws area again at the next idle, whatever view lies there.
    void invalidate(const CRect& area) { damaged = damaged.united(area); }

    // The view that has the keyboard, or null; focusing one moves the
    // keyboard there (and asks the window system for it).
    void setFocus(CView* view);
    [[nodiscard]] CView* getFocus() const { return focused; }
    // The next or the previous view that takes the keyboard, in reading order.
    void moveFocus(bool forward);
    [[nodiscard]] CView* getHovered() const { return hovered; }
    void draw(CDrawContext& context) override;
    [[nodiscard]] bool hasWindow() const { return window != nullptr; }
    [[nodiscard]] void* nativeWindow() const { return window ? window->nativeHandle() : nullptr; }
    // What the window's input arrives on, or -1 (see PlatformWindow::eventSource).
    [[nodiscard]] int eventSource() const { return window ? window->eventSource() : -1; }

    // Gestures of the frame's controls, passed on to the editor.
    void beginEdit(int32_t tag);
    void endEdit(int32_t tag);

    // A native menu where the window system has one: false when it has not,
    // and the caller opens the kit's own list instead.
    bool openNativeMenu(COptionMenu& menu, CPoint where);
    void openPopup(COptionMenu* owner, std::unique_ptr<CView> list);
    void closePopupOf(const COptionMenu* owner);
    [[nodiscard]] bool isPopupOpen() const { return popup != nullptr; }

    // Input in frame coordinates, as the window layer delivers it.
    void onPointerDown(CPoint where, int32_t modifiers = 0, bool doubleClick = false) override;
    void onPointerMoved(CPoint where) override;
    void onPointerUp(CPoint where) override;
    void onKey(GuiKey key, uint32_t character = 0, int32_t modifiers = 0) override;
    void onSystemScale(double newScale) override;

private:
    CRect paint(CDrawContext& context, bool everything) override;
    [[nodiscard]] bool needsPaint() const override;
    void closePopup();
    void drawArea(CDrawContext& context, const CRect& area);
    void drawView(CDrawContext& context, CView& view);
    [[nodiscard]] CView* viewAt(CPoint where) const;
    void setHovered(CView* view);

    CGuiEditor* editor;
    std::vector<std::unique_ptr<CView>> views;
    std::unique_ptr<CView> popup;
    COptionMenu* popupOwner = nullptr;
    CView* captured = nullptr;  // the view that took the mouse press
    CView* focused = nullptr;   // the view that has the keyboard
    CView* hovered = nullptr;   // the view under the pointer
    double scale = 1.0;
    CRect damaged{};  // areas to repaint that no dirty view covers
    bool isTransparent = true;
    CColor backgroundColor = kBlackCColor;
    std::unique_ptr<PlatformWindow> window;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
