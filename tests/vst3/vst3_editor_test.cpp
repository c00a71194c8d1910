// The editor's view in a real window under Xvfb, embedded as a VST3 host
// embeds it: its size at the host's content scale and as the user drags it,
// idle driven only by the run loop (its timer, and its handler of the
// window's X connection), drags and clicks with xdotool at scaled
// coordinates and keys from the host that reach the parameters as the host's
// edits, one view at a time, and the run loop's entries gone when the view
// is removed.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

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

// Sizes a host offers while the user drags: the view answers the nearest
// that keeps its aspect, and takes the one it is given.
TEST_F(Vst3EditorWindow, TheUserDragsTheSizeAndTheAspectStays) {
    ASSERT_TRUE(
        host.openView(reinterpret_cast<void*>(parent)));  // NOLINT(performance-no-int-to-ptr)
    v3_plugin_view** view = host.view();
    EXPECT_EQ(v3_cpp_obj(view)->can_resize(view), V3_TRUE);
    struct Offer {
        v3_view_rect offered;
        int32_t width;
        int32_t height;
    };
    const Offer offers[] = {
        {{0, 0, 800, 600}, 745, 600},      // height decides
        {{0, 0, 720, 900}, 720, 580},      // width decides
        {{10, 20, 370, 310}, 360, 290},    // the place stays
        {{0, 0, 100, 100}, 360, 290},      // never below scale 1
        {{0, 0, 9000, 9000}, 1440, 1160},  // nor above 4
        {{0, 0, -5, 40}, 360, 290},        // nonsense: the smallest
    };
    for (const Offer& offer : offers) {
        v3_view_rect rect = offer.offered;
        ASSERT_EQ(v3_cpp_obj(view)->check_size_constraint(view, &rect), V3_OK);
        EXPECT_EQ(rect.left, offer.offered.left);
        EXPECT_EQ(rect.top, offer.offered.top);
        EXPECT_EQ(rect.right - rect.left, offer.width) << offer.offered.right;
        EXPECT_EQ(rect.bottom - rect.top, offer.height) << offer.offered.bottom;
    }
    v3_view_rect triple{0, 0, 1080, 870};
    ASSERT_EQ(v3_cpp_obj(view)->on_size(view, &triple), V3_OK);
    v3_view_rect size = host.viewSize();
    EXPECT_EQ(size.right, 1080);
    EXPECT_EQ(size.bottom, 870);
    v3_view_rect empty{0, 0, 0, 0};
    EXPECT_NE(v3_cpp_obj(view)->on_size(view, &empty), V3_OK);
    EXPECT_EQ(host.viewSize().right, 1080) << "a refused size changed the view";
    EXPECT_TRUE(host.resizeRequests.empty()) << "the host's own size went back to it";

    // A scale the host sets after attaching: the view asks its frame for the
    // new size, and keeps it.
    ASSERT_EQ(host.setContentScale(2.0F), V3_OK);
    ASSERT_EQ(host.resizeRequests.size(), 1U);
    EXPECT_EQ(host.resizeRequests.back().right, 720);
    EXPECT_EQ(host.resizeRequests.back().bottom, 580);
    size = host.viewSize();
    EXPECT_EQ(size.right, 720);
    EXPECT_EQ(size.bottom, 580);
    ASSERT_EQ(host.setContentScale(2.0F), V3_OK);
    EXPECT_EQ(host.resizeRequests.size(), 1U) << "the same scale asked again";
    EXPECT_NE(host.setContentScale(std::nanf("")), V3_OK);
    EXPECT_NE(host.setContentScale(-1.0F), V3_OK);
    EXPECT_EQ(host.viewSize().right, 720);

    // The zoom keys through the host (Ctrl is the "command" bit), with no
    // control focused: each step asked of the frame.
    constexpr int16_t kCommand = 1 << 2;
    const std::pair<char16_t, std::pair<int32_t, int32_t>> zooms[] = {
        {u'+', {900, 725}}, {u'-', {720, 580}}, {u'-', {630, 508}}, {u'0', {360, 290}}};
    for (const auto& [character, expected] : zooms) {
        EXPECT_EQ(v3_cpp_obj(view)->on_key_down(view, static_cast<int16_t>(character), 0, kCommand),
                  V3_TRUE);
        EXPECT_EQ(std::pair(host.resizeRequests.back().right, host.resizeRequests.back().bottom),
                  expected);
        EXPECT_EQ(std::pair(host.viewSize().right, host.viewSize().bottom), expected);
    }
    EXPECT_EQ(v3_cpp_obj(view)->on_key_down(view, u'+', 0, 0), V3_FALSE) << "+ without Ctrl";
}

// The content scale given before attached(), as hosts that scale their whole
// interface do: the size the host reads first is the scaled one, and a drag,
// clicks and the host's keys at scaled coordinates do what they do at 1.
TEST_F(Vst3EditorWindow, AtTheHostsContentScaleTheSizeTheClicksAndTheKeysFollowIt) {
    // VST3's virtual key codes and modifier bits.
    constexpr int16_t kHome = 10;
    constexpr int16_t kEnd = 9;
    constexpr int16_t kLeft = 11;
    constexpr int16_t kRight = 13;
    constexpr int16_t kF1 = 37;
    constexpr int16_t kShift = 1;

    double noteAfterClickAtOne = -1.0;
    double chordsAtOne = -1.0;
    for (const float scale : {1.0F, 1.5F, 2.0F}) {
        SCOPED_TRACE(scale);
        host.closeView();
        host.resizeRequests.clear();
        ASSERT_TRUE(
            host.openView(reinterpret_cast<void*>(parent),  // NOLINT(performance-no-int-to-ptr)
                          scale));
        const v3_view_rect size = host.viewSize();
        EXPECT_EQ(size.right - size.left, static_cast<int32_t>(std::lround(kWidth * scale)));
        EXPECT_EQ(size.bottom - size.top, static_cast<int32_t>(std::lround(kHeight * scale)));
        EXPECT_TRUE(host.resizeRequests.empty()) << "asked for a size before it was shown";
        XResizeWindow(display, parent, size.right, size.bottom);
        runLoop();
        const auto at = [scale](int logical) {
            return std::to_string(static_cast<int>(std::lround(logical * scale)));
        };

        // Note's handle dragged from the track's start past its end.
        host.clearHandlerCalls();
        ASSERT_TRUE(xdotool("mousemove " + at(61) + " " + at(64) + " mousedown 1 mousemove " +
                            at(180) + " " + at(64) + " mousemove " + at(340) + " " + at(64) +
                            " mouseup 1"));
        runLoop();
        EXPECT_EQ(host.normalized(kParamNote), 1.0);
        ASSERT_FALSE(host.handlerCalls().empty());
        EXPECT_EQ(host.handlerCalls().front().kind, Vst3HandlerCall::kBegin);
        // A click on the track puts the handle where it would be at scale 1.
        ASSERT_TRUE(xdotool("mousemove " + at(150) + " " + at(64) + " click 1"));
        runLoop();
        const double note = host.normalized(kParamNote);
        EXPECT_GT(note, 0.0);
        EXPECT_LT(note, 1.0);
        if (noteAfterClickAtOne < 0.0) {
            noteAfterClickAtOne = note;
        } else {
            EXPECT_NEAR(note, noteAfterClickAtOne, 0.011) << "more than a logical pixel away";
        }

        // Keys the host hands the view go to the control the click focused,
        // each one gesture; a key the editor has no use for stays the host's.
        struct Press {
            int16_t code;
            int16_t modifiers;
            double expected;
        };
        const Press presses[] = {
            {kHome, 0, 0.0}, {kRight, 0, 0.01}, {kRight, kShift, 0.011},
            {kEnd, 0, 1.0},  {kLeft, 0, 0.99},
        };
        v3_plugin_view** view = host.view();
        for (const Press& press : presses) {
            host.clearHandlerCalls();
            EXPECT_EQ(v3_cpp_obj(view)->on_key_down(view, 0, press.code, press.modifiers), V3_TRUE);
            EXPECT_NEAR(host.normalized(kParamNote), press.expected, 1e-6) << press.code;
            std::vector<Vst3HandlerCall::Kind> kinds;
            for (const Vst3HandlerCall& call : host.handlerCalls()) {
                if (call.id == kParamNote && call.kind != Vst3HandlerCall::kRestart) {
                    kinds.push_back(call.kind);
                }
            }
            EXPECT_EQ(kinds, (std::vector<Vst3HandlerCall::Kind>{Vst3HandlerCall::kBegin,
                                                                 Vst3HandlerCall::kPerform,
                                                                 Vst3HandlerCall::kEnd}))
                << press.code;
        }
        EXPECT_EQ(v3_cpp_obj(view)->on_key_down(view, 0, kF1, 0), V3_FALSE);
        EXPECT_EQ(v3_cpp_obj(view)->on_key_up(view, 0, kHome, 0), V3_FALSE);
        EXPECT_NEAR(host.normalized(kParamNote), 0.99, 1e-6);

        // The chord menu opened with a click and its fourth entry picked.
        ASSERT_TRUE(xdotool("mousemove " + at(62) + " " + at(222) + " click 1"));
        runLoop();
        ASSERT_TRUE(xdotool("mousemove " + at(62) + " " + at(266) + " click 1"));
        runLoop();
        const double chords = host.normalized(kParamChords);
        EXPECT_GT(chords, 0.0);
        if (chordsAtOne < 0.0) {
            chordsAtOne = chords;
        } else {
            EXPECT_EQ(chords, chordsAtOne);
        }
        // Home through the host picks the first entry: the menu has the keyboard.
        EXPECT_EQ(v3_cpp_obj(view)->on_key_down(view, 0, kHome, 0), V3_TRUE);
        EXPECT_EQ(host.normalized(kParamChords), 0.0);
    }
}

// A scale picked from the editor's menu changes the session outside every
// parameter: the host's second handler interface hears it as dirty.
TEST_F(Vst3EditorWindow, AScalePickedInTheEditorSetsTheHostDirty) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "lumivox-vst3-editor-scales";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "fifths.scl") << "fifths\n1\n3/2\n";
    setenv("LUMIVOX_SCALES", folder.c_str(), 1);
    ASSERT_TRUE(
        host.openView(reinterpret_cast<void*>(parent)));  // NOLINT(performance-no-int-to-ptr)
    runLoop();
    host.clearHandlerCalls();
    // The scale menu opened, its last entry (the folder's one file) picked.
    ASSERT_TRUE(xdotool("mousemove 50 20 click 1"));
    runLoop();
    ASSERT_TRUE(xdotool("key End key Return"));
    runLoop();
    std::vector<double> dirty;
    for (const Vst3HandlerCall& call : host.handlerCalls()) {
        if (call.kind == Vst3HandlerCall::kSetDirty) {
            dirty.push_back(call.value);
        }
    }
    EXPECT_EQ(dirty, std::vector<double>{1.0});
    unsetenv("LUMIVOX_SCALES");
    std::filesystem::remove_all(folder);
}

}  // namespace
