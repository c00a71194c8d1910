#include "vst3_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "editor.h"
#include "vst3_component.h"
#include "vst3_keys.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

#if defined(_WIN32)
constexpr const char* kPlatformType = V3_VIEW_PLATFORM_TYPE_HWND;
#else
constexpr const char* kPlatformType = V3_VIEW_PLATFORM_TYPE_X11;
#endif

bool isOurPlatform(const char* type) {
    return type != nullptr && std::strcmp(type, kPlatformType) == 0;
}

#if defined(_WIN32)
// The timer's ID is the view, so that the call finds it again.
void CALLBACK onSystemTimer(HWND /*window*/, UINT /*message*/, UINT_PTR id, DWORD /*time*/) {
    reinterpret_cast<Vst3View*>(id)->idle();
}
#endif

}  // namespace

Vst3View::Vst3View(LumivoxVst3& instance)
    : viewFace{&vst3_tables::kView, this},
      timerFace{&vst3_tables::kTimer, this},
      eventFace{&vst3_tables::kEventHandler, this},
      scaleFace{&vst3_tables::kContentScale, this},
      owner(instance) {
    owner.addRef();
}

Vst3View::~Vst3View() {
    remove();
    setFrame(nullptr);
    owner.viewClosed();
    owner.release();
}

v3_result Vst3View::queryInterface(const v3_tuid iid, void** obj) {
    if (obj == nullptr) {
        return V3_INVALID_ARG;
    }
    *obj = nullptr;
    if (vst3_com::sameId(iid, v3_funknown_iid) || vst3_com::sameId(iid, v3_plugin_view_iid)) {
        *obj = &viewFace;
    } else if (vst3_com::sameId(iid, v3_timer_handler_iid)) {
        *obj = &timerFace;
    } else if (vst3_com::sameId(iid, v3_event_handler_iid)) {
        *obj = &eventFace;
    } else if (vst3_com::sameId(iid, v3_plugin_view_content_scale_iid)) {
        *obj = &scaleFace;
    } else {
        return V3_NO_INTERFACE;
    }
    addRef();
    return V3_OK;
}

uint32_t Vst3View::addRef() { return references.fetch_add(1) + 1; }

uint32_t Vst3View::release() {
    const uint32_t left = references.fetch_sub(1) - 1;
    if (left == 0) {
        delete this;
    }
    return left;
}

v3_result Vst3View::attach(void* parent, const char* platformType) {
    if (attached || parent == nullptr || !isOurPlatform(platformType)) {
        return V3_FALSE;
    }
    if (!owner.editorWindow().open(parent)) {
        return V3_FALSE;
    }
    attached = true;
    // The zoom keys: the frame is asked for the new size, as for a scale
    // the host sets after attaching.
    owner.editorWindow().setScaleRequests(
        [this](double scale) { setContentScale(static_cast<float>(scale)); });
#if defined(_WIN32)
    systemTimer = SetTimer(static_cast<HWND>(parent), reinterpret_cast<UINT_PTR>(this),
                           static_cast<UINT>(kIdleMilliseconds), onSystemTimer);
#else
    if (frame != nullptr && runLoop == nullptr) {
        v3_cpp_obj_query_interface(frame, v3_run_loop_iid, &runLoop);
    }
    if (runLoop != nullptr) {
        v3_cpp_obj(runLoop)->register_timer(
            runLoop, reinterpret_cast<v3_timer_handler**>(&timerFace), kIdleMilliseconds);
        const CFrame* window = owner.editorWindow().getFrame();
        const int source = window != nullptr ? window->eventSource() : -1;
        watchingEvents =
            source >= 0 &&
            v3_cpp_obj(runLoop)->register_event_handler(
                runLoop, reinterpret_cast<v3_event_handler**>(&eventFace), source) == V3_OK;
    }
#endif
    return V3_OK;
}

v3_result Vst3View::remove() {
    if (!attached) {
        return V3_FALSE;
    }
#if defined(_WIN32)
    if (systemTimer != 0) {
        KillTimer(static_cast<HWND>(owner.editorWindow().getParentWindow()), systemTimer);
        systemTimer = 0;
    }
#else
    if (runLoop != nullptr) {
        v3_cpp_obj(runLoop)->unregister_timer(runLoop,
                                              reinterpret_cast<v3_timer_handler**>(&timerFace));
        if (watchingEvents) {
            v3_cpp_obj(runLoop)->unregister_event_handler(
                runLoop, reinterpret_cast<v3_event_handler**>(&eventFace));
            watchingEvents = false;
        }
    }
#endif
    owner.editorWindow().close();
    owner.editorWindow().setScaleRequests(nullptr);
    attached = false;
    return V3_OK;
}

void Vst3View::setFrame(v3_plugin_frame** newFrame) {
    if (runLoop != nullptr) {
        v3_cpp_obj_unref(runLoop);
        runLoop = nullptr;
    }
    if (newFrame != nullptr) {
        v3_cpp_obj_ref(newFrame);
    }
    if (frame != nullptr) {
        v3_cpp_obj_unref(frame);
    }
    frame = newFrame;
}

v3_view_rect Vst3View::currentSize() const {
    const CRect size = owner.editorWindow().scaledSize();
    return v3_view_rect{0, 0, size.width(), size.height()};
}

v3_view_rect Vst3View::fittedSize(const v3_view_rect& offered) const {
    // Far past any screen, so that the products below stay in range.
    constexpr int32_t kLargest = 1 << 20;
    const CGuiEditor& editor = owner.editorWindow();
    const double scale = editor.scaleToFit(std::clamp(offered.right - offered.left, 0, kLargest),
                                           std::clamp(offered.bottom - offered.top, 0, kLargest));
    const CRect fitted = toDevice(editor.getSize(), scale);
    return v3_view_rect{offered.left, offered.top, offered.left + fitted.width(),
                        offered.top + fitted.height()};
}

// Hosts call this before attached() as well as after it; the size answered
// from then on is the scaled one, and an open window asks its frame for it.
v3_result Vst3View::setContentScale(float factor) {
    if (!std::isfinite(factor) || factor <= 0.0F) {
        return V3_INVALID_ARG;
    }
    CGuiEditor& editor = owner.editorWindow();
    const double before = editor.getScale();
    editor.setScale(factor);
    if (attached && frame != nullptr && editor.getScale() != before) {
        v3_view_rect rect = currentSize();
        v3_cpp_obj(frame)->resize_view(frame, face(), &rect);
    }
    return V3_OK;
}

// The host's window took a new size: the editor scales to fill it, its
// aspect kept. A size the editor already has keeps its scale as it is, so
// that a scale which no whole-pixel size states exactly survives the round
// trip through the host.
v3_result Vst3View::takeSize(const v3_view_rect& rect) {
    const v3_view_rect now = currentSize();
    const int32_t width = rect.right - rect.left;
    const int32_t height = rect.bottom - rect.top;
    if (width == now.right && height == now.bottom) {
        return V3_OK;
    }
    if (width <= 0 || height <= 0) {
        return V3_INVALID_ARG;
    }
    CGuiEditor& editor = owner.editorWindow();
    editor.setScale(editor.scaleToFit(width, height));
    return V3_OK;
}

v3_result Vst3View::keyDown(int16_t character, int16_t code, int16_t modifiers) {
    CFrame* window = owner.editorWindow().getFrame();
    const std::optional<Vst3Key> key = guiKeyOfVst3(character, code, modifiers);
    if (!attached || window == nullptr || !key) {
        return V3_FALSE;
    }
    // Without a control that has the keyboard only Tab and the zoom keys
    // mean something to the editor; every other key stays the host's.
    const bool tab = key->key == GuiKey::Tab || key->key == GuiKey::BackTab;
    const bool zoom = key->key == GuiKey::Character && (key->modifiers & kControlModifier) != 0 &&
                      (key->character == U'+' || key->character == U'=' || key->character == U'-' ||
                       key->character == U'0');
    if (window->getFocus() == nullptr && !window->isPopupOpen() && !tab && !zoom) {
        return V3_FALSE;
    }
    window->onKey(key->key, key->character, key->modifiers);
    return V3_TRUE;
}

void Vst3View::idle() {
    if (attached) {
        owner.reportChangesFromProcess();
        owner.editorWindow().idle();
    }
}

struct ViewCalls {
    static Vst3View& self(void* face) { return vst3_com::ownerOf<Vst3View>(face); }

    static v3_result V3_API queryInterface(void* face, const v3_tuid iid, void** obj) {
        return self(face).queryInterface(iid, obj);
    }
    static uint32_t V3_API addRef(void* face) { return self(face).addRef(); }
    static uint32_t V3_API release(void* face) { return self(face).release(); }

    static v3_result V3_API platformSupported(void* /*face*/, const char* type) {
        return isOurPlatform(type) ? V3_TRUE : V3_FALSE;
    }
    static v3_result V3_API attached(void* face, void* parent, const char* type) {
        return self(face).attach(parent, type);
    }
    static v3_result V3_API removed(void* face) { return self(face).remove(); }
    static v3_result V3_API onWheel(void* /*face*/, float /*distance*/) { return V3_FALSE; }
    static v3_result V3_API onKeyDown(void* face, int16_t character, int16_t code,
                                      int16_t modifiers) {
        return self(face).keyDown(character, code, modifiers);
    }
    // The editor acts when a key goes down; its release is no one's.
    static v3_result V3_API onKeyUp(void* /*face*/, int16_t /*character*/, int16_t /*code*/,
                                    int16_t /*modifiers*/) {
        return V3_FALSE;
    }
    static v3_result V3_API size(void* face, v3_view_rect* rect) {
        if (rect == nullptr) {
            return V3_INVALID_ARG;
        }
        *rect = self(face).currentSize();
        return V3_OK;
    }
    static v3_result V3_API onSize(void* face, v3_view_rect* rect) {
        if (rect == nullptr) {
            return V3_INVALID_ARG;
        }
        return self(face).takeSize(*rect);
    }
    static v3_result V3_API onFocus(void* /*face*/, v3_bool /*state*/) { return V3_OK; }
    static v3_result V3_API setFrame(void* face, v3_plugin_frame** frame) {
        self(face).setFrame(frame);
        return V3_OK;
    }
    static v3_result V3_API canResize(void* /*face*/) { return V3_TRUE; }
    static v3_result V3_API checkSizeConstraint(void* face, v3_view_rect* rect) {
        if (rect == nullptr) {
            return V3_INVALID_ARG;
        }
        *rect = self(face).fittedSize(*rect);
        return V3_OK;
    }
    static v3_result V3_API setContentScaleFactor(void* face, float factor) {
        return self(face).setContentScale(factor);
    }

    static void V3_API onTimer(void* face) { self(face).idle(); }
    static void V3_API onEvents(void* face, int /*source*/) { self(face).idle(); }
};

const v3_plugin_view_cpp vst3_tables::kView{
    {ViewCalls::queryInterface, ViewCalls::addRef, ViewCalls::release},
    {ViewCalls::platformSupported, ViewCalls::attached, ViewCalls::removed, ViewCalls::onWheel,
     ViewCalls::onKeyDown, ViewCalls::onKeyUp, ViewCalls::size, ViewCalls::onSize,
     ViewCalls::onFocus, ViewCalls::setFrame, ViewCalls::canResize,
     ViewCalls::checkSizeConstraint}};

const v3_timer_handler_cpp vst3_tables::kTimer{
    {ViewCalls::queryInterface, ViewCalls::addRef, ViewCalls::release}, {ViewCalls::onTimer}};

const v3_event_handler_cpp vst3_tables::kEventHandler{
    {ViewCalls::queryInterface, ViewCalls::addRef, ViewCalls::release}, {ViewCalls::onEvents}};

const v3_plugin_view_content_scale_cpp vst3_tables::kContentScale{
    {ViewCalls::queryInterface, ViewCalls::addRef, ViewCalls::release},
    {ViewCalls::setContentScaleFactor}};
