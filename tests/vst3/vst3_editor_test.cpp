// The editor's view in a real window under Xvfb, embedded as a VST3 host
// embeds it: its fixed size, idle driven only by the run loop (its timer, and
// its handler of the window's X connection), a drag with xdotool that reaches
// the Note parameter as the host's edits, one view at a time, and the
// run loop's entries gone when the view is removed.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "param_ids.h"
#include "vst3_host.h"

namespace {

constexpr int kWidth = 360;
constexpr int kHeight = 290;

bool xdotool(const std::string& arguments) {
    return std::system(("xdotool " + arguments).c_str()) == 0;
}

class Vst3EditorWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.ok()) << host.error();
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "no X server in DISPLAY";
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.event_mask = StructureNotifyMask;
        parent = XCreateWindow(display, DefaultRootWindow(display), 0, 0, kWidth, kHeight, 0,
                               CopyFromParent, InputOutput, CopyFromParent,
                               CWOverrideRedirect | CWEventMask, &attributes);
        XMapWindow(display, parent);
        XEvent event{};
        do {
            XNextEvent(display, &event);
        } while (event.type != MapNotify);
    }

    void TearDown() override {
        host.closeView();
        if (display != nullptr) {
            XDestroyWindow(display, parent);
            XCloseDisplay(display);
        }
    }

    // What the host's run loop does between user actions.
    void runLoop(int rounds = 8) {
        for (int i = 0; i < rounds; ++i) {
            ASSERT_EQ(host.fireTimers(), 1U);
            XSync(display, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
    }

    Vst3Host host{LUMIVOX_VST3_BUNDLE_DIR};
    Display* display = nullptr;
    Window parent = 0;
};

TEST_F(Vst3EditorWindow, ADragReachesTheNoteParameterAsTheHostsEdits) {
    ASSERT_TRUE(
        host.openView(reinterpret_cast<void*>(parent)));  // NOLINT(performance-no-int-to-ptr)
    const v3_view_rect size = host.viewSize();
    EXPECT_EQ(size.right - size.left, kWidth);
    EXPECT_EQ(size.bottom - size.top, kHeight);
    v3_plugin_view** view = host.view();
    EXPECT_NE(v3_cpp_obj(view)->can_resize(view), V3_TRUE);
    v3_view_rect bigger{0, 0, 800, 600};
    ASSERT_EQ(v3_cpp_obj(view)->check_size_constraint(view, &bigger), V3_OK);
    EXPECT_EQ(bigger.right, kWidth);
    EXPECT_EQ(bigger.bottom, kHeight);
    // One editor window per instance.
    v3_edit_controller** controller = host.controller();
    EXPECT_EQ(v3_cpp_obj(controller)->create_view(controller, "editor"), nullptr);
    runLoop();

    // The run loop watches the window's connection.
    ASSERT_EQ(host.eventHandlers.size(), 1U);
    EXPECT_GE(host.eventHandlers.front().second, 0);

    host.clearHandlerCalls();
    ASSERT_TRUE(
        xdotool("mousemove 114 64 mousedown 1 mousemove 180 64 mousemove 320 64 mouseup 1"));
    // The input arrives through the handler alone, as when the connection
    // became readable before the next timer.
    for (int i = 0; i < 8 && host.normalized(kParamNote) != 1.0; ++i) {
        XSync(display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        ASSERT_EQ(host.fireEventHandlers(), 1U);
    }
    EXPECT_EQ(host.normalized(kParamNote), 1.0);
    runLoop();
    std::vector<Vst3HandlerCall::Kind> kinds;
    for (const Vst3HandlerCall& call : host.handlerCalls()) {
        if (call.id == kParamNote && call.kind != Vst3HandlerCall::kRestart) {
            kinds.push_back(call.kind);
        }
    }
    ASSERT_GE(kinds.size(), 3U);
    EXPECT_EQ(kinds.front(), Vst3HandlerCall::kBegin);
    EXPECT_EQ(kinds.back(), Vst3HandlerCall::kEnd);

    host.closeView();
    EXPECT_EQ(host.fireTimers(), 0U) << "the view's timer outlived it";
    EXPECT_EQ(host.fireEventHandlers(), 0U) << "the view's event handler outlived it";
    // The instance takes a new view after the first is gone.
    EXPECT_TRUE(
        host.openView(reinterpret_cast<void*>(parent)));  // NOLINT(performance-no-int-to-ptr)
}

TEST_F(Vst3EditorWindow, AViewForAnotherPlatformOrNoParentIsRefused) {
    v3_edit_controller** controller = host.controller();
    v3_plugin_view** view = v3_cpp_obj(controller)->create_view(controller, "editor");
    ASSERT_NE(view, nullptr);
    EXPECT_NE(v3_cpp_obj(view)->is_platform_type_supported(view, "HWND"), V3_TRUE);
    EXPECT_NE(v3_cpp_obj(view)->attached(view, reinterpret_cast<void*>(parent), "NSView"),
              V3_OK);  // NOLINT(performance-no-int-to-ptr)
    EXPECT_NE(v3_cpp_obj(view)->attached(view, nullptr, V3_VIEW_PLATFORM_TYPE_X11), V3_OK);
    EXPECT_EQ(v3_cpp_obj(controller)->create_view(controller, "other"), nullptr);
    v3_cpp_obj_unref(view);
}

}  // namespace
