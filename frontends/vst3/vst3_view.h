// The editor as a VST3 host shows it: an IPlugView that opens the instance's
// editor window inside the host's (an X11 window ID on Linux, an HWND on
// Windows), 360 x 290 times the host's content scale, or the size the user
// drags, its aspect kept. On Linux the host's run loop
// drives the window: a timer calls the editor's idle, which takes the
// window's input and redraws what changed; there is no thread of ours. On
// Windows a system timer of the window's thread does the same.
//
// Threads: the host's UI thread only.
#pragma once

#include <atomic>
#include <cstdint>

#include "vst3_com.h"

class LumivoxVst3;

namespace vst3_tables {
extern const v3_plugin_view_cpp kView;
extern const v3_timer_handler_cpp kTimer;
extern const v3_event_handler_cpp kEventHandler;
extern const v3_plugin_view_content_scale_cpp kContentScale;
}  // namespace vst3_tables

class Vst3View {
public:
    // Holds a reference to the instance until it is released.
    explicit Vst3View(LumivoxVst3& instance);
    ~Vst3View();
    Vst3View(const Vst3View&) = delete;
    Vst3View& operator=(const Vst3View&) = delete;

    // The interface pointer the host receives, counted once.
    v3_plugin_view** face() { return reinterpret_cast<v3_plugin_view**>(&viewFace); }

    // The window's input and redraw, from the timer.
    void idle();

    // How often the host's run loop calls the window's idle.
    static constexpr uint64_t kIdleMilliseconds = 20;

private:
    friend struct ViewCalls;

    v3_result queryInterface(const v3_tuid iid, void** obj);
    uint32_t addRef();
    uint32_t release();
    v3_result attach(void* parent, const char* platformType);
    v3_result remove();
    void setFrame(v3_plugin_frame** newFrame);
    v3_result setContentScale(float factor);
    v3_result takeSize(const v3_view_rect& rect);
    [[nodiscard]] v3_view_rect fittedSize(const v3_view_rect& offered) const;
    [[nodiscard]] v3_view_rect currentSize() const;
    v3_result keyDown(int16_t character, int16_t code, int16_t modifiers);

    vst3_com::Face<Vst3View> viewFace;
    vst3_com::Face<Vst3View> timerFace;
    vst3_com::Face<Vst3View> eventFace;
    vst3_com::Face<Vst3View> scaleFace;
    bool watchingEvents = false;
    std::atomic<uint32_t> references{1};
    LumivoxVst3& owner;
    v3_plugin_frame** frame = nullptr;
    v3_run_loop** runLoop = nullptr;
    bool attached = false;
#if defined(_WIN32)
    uintptr_t systemTimer = 0;
#endif
};
