// The base of everything a frame shows (CView), of everything the user can
// change (CControl), and the listener that learns of user changes. UI thread
// only: controls are not safe to touch while another thread draws them.
#pragma once

#include <cstdint>

#include "gui_types.h"

class CBitmap;
class CControl;
class CDrawContext;
class CFrame;

class CView {
public:
    explicit CView(const CRect& size) : size(size) {}
    virtual ~CView() = default;
    CView(const CView&) = delete;
    CView& operator=(const CView&) = delete;

    virtual void draw(CDrawContext& context) = 0;
    // Answers true to receive the moves and the release that follow.
    virtual bool onMouseDown(CPoint /*where*/) { return false; }
    // The press as the window reports it: with its modifier keys, and
    // whether it is the second of a double click. A plain press by default.
    virtual bool onClick(CPoint where, int32_t /*modifiers*/, bool /*doubleClick*/) {
        return onMouseDown(where);
    }
    // Whether Tab and a click give this view the keyboard.
    [[nodiscard]] virtual bool takesFocus() const { return false; }
    // A key while the view has the keyboard; answers whether it used it.
    virtual bool onKeyDown(GuiKey /*key*/, uint32_t /*character*/, int32_t /*modifiers*/) {
        return false;
    }
    // The view got or lost the keyboard (the frame draws the mark).
    virtual void onFocusChanged(bool /*focused*/) {}
    virtual void onMouseMoved(CPoint /*where*/) {}
    virtual void onMouseUp(CPoint /*where*/) {}
    // The frame goes away in the middle of a gesture.
    virtual void cancelGesture() {}

    [[nodiscard]] const CRect& getViewSize() const { return size; }
    void setDirty(bool dirty = true) { isDirtyFlag = dirty; }
    [[nodiscard]] bool isDirty() const { return isDirtyFlag; }
    void setMouseEnabled(bool enabled) { mouseEnabled = enabled; }
    [[nodiscard]] bool getMouseEnabled() const { return mouseEnabled; }
    // A hidden view is neither drawn nor reached by the mouse or the keys.
    void setVisible(bool visible);
    [[nodiscard]] bool isVisible() const { return visible; }
    // Drawn greyed out: it has no effect at the moment, yet takes values.
    void setDimmed(bool dimmed);
    [[nodiscard]] bool isDimmed() const { return dimmed; }
    void attachTo(CFrame* owner) { frame = owner; }
    [[nodiscard]] CFrame* getFrame() const { return frame; }

protected:
    CRect size;
    CFrame* frame = nullptr;

private:
    bool isDirtyFlag = true;
    bool mouseEnabled = true;
    bool visible = true;
    bool dimmed = false;
};

class CControlListener {
public:
    CControlListener() = default;
    virtual ~CControlListener() = default;
    CControlListener(const CControlListener&) = delete;
    CControlListener& operator=(const CControlListener&) = delete;

    // The user changed control; context may be null.
    virtual void valueChanged(CDrawContext* context, CControl* control) = 0;
    // A click with a modifier key; 0 leaves it to the control.
    virtual int32_t controlModifierClicked(CDrawContext* /*context*/, CControl* /*control*/,
                                           int32_t /*button*/) {
        return 0;
    }
    // The user asked to type a value for control (a double click on a value
    // display, Enter on a slider).
    virtual void editRequested(CControl* /*control*/) {}
};

class CControl : public CView {
public:
    // Takes its own reference to background, which may be null.
    CControl(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background);
    ~CControl() override;
    CControl(const CControl&) = delete;
    CControl& operator=(const CControl&) = delete;

    // Marks the control for redrawing when the value changes.
    virtual void setValue(float newValue);
    [[nodiscard]] float getValue() const { return value; }
    [[nodiscard]] int32_t getTag() const { return tag; }
    // For a passive field that still speaks for a parameter.
    void setListener(CControlListener* newListener, int32_t newTag) {
        listener = newListener;
        tag = newTag;
    }
    void cancelGesture() override;

protected:
    // A change of the keyboard's, as the host records a drag: its own gesture.
    void changeInOneGesture(float newValue);
    // A character typed on the control: the listener opens a field to type
    // a value in, which takes the character as its first.
    void startTyping(uint32_t character, int32_t modifiers);
    // A gesture is what the host records as one edit: beginEdit, changes, endEdit.
    void beginEdit();
    void endEdit();
    // Hands a user change to the listener.
    void reportChange();

    CControlListener* listener;
    int32_t tag;
    CBitmap* background;
    float value = 0.0F;

private:
    bool editing = false;
};
