// Lumivox.clap's editor embedded in a window of our CLAP host on a real X
// server (run under Xvfb), its idle driven only by the host's loop: the
// timer it registers and the display descriptor it asks the host to watch.
// xdotool drags and picks as a user does; the host hears each change with
// its gesture at its next flush.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "clap_render_support.h"
#include "param_ids.h"

namespace {

constexpr int kWidth = 360;
constexpr int kHeight = 290;

bool xdotool(const std::string& arguments) {
    return std::system(("xdotool " + arguments).c_str()) == 0;
}

class ClapEditor : public testing::Test {
protected:
    void SetUp() override {
        // The desktop's scale is the root window's Xft.dpi alone here.
        unsetenv("GDK_SCALE");
        module.keepUntilExit();
        ASSERT_NE(instance.plugin(), nullptr) << instance.error();
        gui = instance.extension<clap_plugin_gui_t>(CLAP_EXT_GUI);
        ASSERT_NE(gui, nullptr);
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "no X server in DISPLAY";
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;  // stays at the screen's corner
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
        if (display != nullptr) {
            XDestroyWindow(display, parent);
            XCloseDisplay(display);
        }
    }

    // The host's loop for a while, through one of its two ways only.
    template <typename Service>
    int loop(Service service, int rounds = 10) {
        int fired = 0;
        for (int i = 0; i < rounds; ++i) {
            XSync(display, False);
            fired += service();
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
        return fired;
    }

    [[nodiscard]] unsigned childWindows() const {
        Window root = 0;
        Window above = 0;
        Window* children = nullptr;
        unsigned count = 0;
        XQueryTree(display, parent, &root, &above, &children, &count);
        if (children != nullptr) {
            XFree(children);
        }
        return count;
    }

    // The value reports for one parameter at the host's flush, and whether
    // a gesture wrapped them.
    struct Heard {
        std::vector<double> values;
        int begins = 0;
        int ends = 0;
    };
    void flush() {
        instance.outputEvents.clear();
        instance.flush(ClapEventList{});
    }
    [[nodiscard]] Heard heardOf(clap_id id) const {
        Heard heard;
        for (const ClapOutputEvent& e : instance.outputEvents) {
            if (e.paramId != id) {
                continue;
            }
            heard.begins += e.type == CLAP_EVENT_PARAM_GESTURE_BEGIN ? 1 : 0;
            heard.ends += e.type == CLAP_EVENT_PARAM_GESTURE_END ? 1 : 0;
            if (e.type == CLAP_EVENT_PARAM_VALUE) {
                heard.values.push_back(e.value);
            }
        }
        return heard;
    }

    ClapModule module{clapModulePath()};
    ClapInstance instance{module};
    const clap_plugin_gui_t* gui = nullptr;
    Display* display = nullptr;
    Window parent = 0;
};

TEST_F(ClapEditor, OpensInTheHostsWindowAndTheHostsLoopCarriesTheUsersDrags) {
    const clap_plugin_t* plugin = instance.plugin();
    ASSERT_TRUE(gui->create(plugin, CLAP_WINDOW_API_X11, false));
    EXPECT_EQ(instance.timerCount(), 1U);
    clap_window_t window{};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = parent;
    ASSERT_TRUE(gui->set_parent(plugin, &window));
    ASSERT_TRUE(gui->show(plugin));
    EXPECT_EQ(instance.watchedFdCount(), 1U);
    EXPECT_EQ(childWindows(), 1U);
    loop([&] { return instance.fireTimers(); });

    // Drag Note's handle past the track's right end; only the descriptor
    // the host watches brings the drag in.
    const int flushesBefore = instance.flushRequests;
    ASSERT_TRUE(
        xdotool("mousemove 114 64 mousedown 1 mousemove 180 64 mousemove 320 64 mouseup 1"));
    EXPECT_GT(loop([&] { return instance.serviceFds(); }), 0);
    EXPECT_GT(instance.flushRequests, flushesBefore);
    flush();
    Heard heard = heardOf(kParamNote);
    ASSERT_FALSE(heard.values.empty());
    EXPECT_EQ(heard.values.back(), 1.0);
    EXPECT_EQ(heard.begins, 1);
    EXPECT_EQ(heard.ends, 1);
    EXPECT_EQ(instance.paramValue(kParamNote), 1.0);

    // Back to the left end, and the chord menu's fourth entry; now the
    // timer alone drives the window.
    ASSERT_TRUE(xdotool("mousemove 211 64 mousedown 1 mousemove 100 64 mousemove 5 64 mouseup 1"));
    loop([&] { return instance.fireTimers(); });
    ASSERT_TRUE(xdotool("mousemove 62 222 click 1"));
    loop([&] { return instance.fireTimers(); });
    ASSERT_TRUE(xdotool("mousemove 62 266 click 1"));
    loop([&] { return instance.fireTimers(); });
    flush();
    heard = heardOf(kParamNote);
    ASSERT_FALSE(heard.values.empty());
    EXPECT_EQ(heard.values.back(), 0.0);
    EXPECT_EQ(instance.paramValue(kParamNote), 0.0);
    heard = heardOf(kParamChords);
    ASSERT_FALSE(heard.values.empty());
    EXPECT_EQ(heard.values.back(), 3.0);
    EXPECT_EQ(instance.paramValue(kParamChords), 3.0);
    flush();
    EXPECT_TRUE(instance.outputEvents.empty()) << "each report goes out once";

    gui->destroy(plugin);
    EXPECT_EQ(instance.timerCount(), 0U);
    EXPECT_EQ(instance.watchedFdCount(), 0U);
    EXPECT_EQ(childWindows(), 0U);
    EXPECT_EQ(instance.wrongThreadCalls, 0);
}

TEST_F(ClapEditor, AWindowOfAnotherSystemOrNoneGetsNoEditor) {
    const clap_plugin_t* plugin = instance.plugin();
    clap_window_t window{};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = parent;
    EXPECT_FALSE(gui->set_parent(plugin, &window)) << "before create";
    ASSERT_TRUE(gui->create(plugin, CLAP_WINDOW_API_X11, false));
    window.x11 = 0;
    EXPECT_FALSE(gui->set_parent(plugin, &window));
    window.api = CLAP_WINDOW_API_WIN32;
    window.x11 = parent;
    EXPECT_FALSE(gui->set_parent(plugin, &window));
    EXPECT_EQ(childWindows(), 0U);
    EXPECT_EQ(instance.watchedFdCount(), 0U);
    gui->destroy(plugin);
    EXPECT_EQ(instance.timerCount(), 0U);
}

TEST_F(ClapEditor, ReopeningManyTimesLeavesNothingBehind) {
    const clap_plugin_t* plugin = instance.plugin();
    clap_window_t window{};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = parent;
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(gui->create(plugin, CLAP_WINDOW_API_X11, false));
        ASSERT_TRUE(gui->set_parent(plugin, &window));
        if (round == 2) {
            // A host that hands the window over again: the first one goes.
            ASSERT_TRUE(gui->set_parent(plugin, &window));
        }
        EXPECT_EQ(childWindows(), 1U);
        EXPECT_EQ(instance.watchedFdCount(), 1U);
        loop([&] { return instance.fireTimers(); }, 3);
        gui->destroy(plugin);
        EXPECT_EQ(childWindows(), 0U);
        EXPECT_EQ(instance.timerCount(), 0U);
        EXPECT_EQ(instance.watchedFdCount(), 0U);
    }
}

}  // namespace

// The host's scale: the size it is told, a drag and a click at scaled
// coordinates, and keys once a click gave the window the keyboard.
TEST_F(ClapEditor, AtTheHostsScaleTheSizeTheDragsAndTheKeysFollowIt) {
    const clap_plugin_t* plugin = instance.plugin();
    ASSERT_TRUE(gui->create(plugin, CLAP_WINDOW_API_X11, false));
    EXPECT_TRUE(gui->can_resize(plugin));
    clap_gui_resize_hints_t hints{};
    ASSERT_TRUE(gui->get_resize_hints(plugin, &hints));
    EXPECT_TRUE(hints.preserve_aspect_ratio);
    EXPECT_EQ(hints.aspect_ratio_width * 290, hints.aspect_ratio_height * 360);
    for (const double scale : {2.0, 1.5, 1.0}) {
        SCOPED_TRACE(scale);
        ASSERT_TRUE(gui->set_scale(plugin, scale));
        uint32_t width = 0;
        uint32_t height = 0;
        ASSERT_TRUE(gui->get_size(plugin, &width, &height));
        EXPECT_EQ(width, static_cast<uint32_t>(360 * scale));
        EXPECT_EQ(height, static_cast<uint32_t>(290 * scale));
        XResizeWindow(display, parent, width, height);
        clap_window_t window{};
        window.api = CLAP_WINDOW_API_X11;
        window.x11 = parent;
        ASSERT_TRUE(gui->set_parent(plugin, &window));
        loop([&] { return instance.fireTimers(); });
        const auto at = [scale](int logical) { return std::to_string(int(logical * scale)); };

        // Note's handle from its place at 0 past the track's end.
        flush();
        ASSERT_TRUE(xdotool("mousemove " + at(62) + " " + at(64) + " mousedown 1 mousemove " +
                            at(180) + " " + at(64) + " mousemove " + at(340) + " " + at(64) +
                            " mouseup 1"));
        loop([&] { return instance.fireTimers(); });
        EXPECT_EQ(instance.paramValue(kParamNote), 1.0);
        // The chord menu and its fourth entry.
        ASSERT_TRUE(xdotool("mousemove " + at(62) + " " + at(222) + " click 1"));
        loop([&] { return instance.fireTimers(); });
        ASSERT_TRUE(xdotool("mousemove " + at(62) + " " + at(266) + " click 1"));
        loop([&] { return instance.fireTimers(); });
        EXPECT_EQ(instance.paramValue(kParamChords), 3.0);
        // The chord menu has the keyboard: Home picks the first entry.
        ASSERT_TRUE(xdotool("key Home"));
        loop([&] { return instance.fireTimers(); });
        EXPECT_EQ(instance.paramValue(kParamChords), 0.0);
        flush();
        Heard heard = heardOf(kParamChords);
        ASSERT_FALSE(heard.values.empty());
        EXPECT_EQ(heard.values.back(), 0.0);
        EXPECT_EQ(heard.begins, heard.ends);
        // Back to Note's start for the next scale, typed in.
        ASSERT_TRUE(xdotool("mousemove " + at(300) + " " + at(64) + " click --repeat 2 1"));
        loop([&] { return instance.fireTimers(); });
        ASSERT_TRUE(xdotool("type 130.5"));
        ASSERT_TRUE(xdotool("key Return"));
        loop([&] { return instance.fireTimers(); });
        EXPECT_EQ(instance.paramValue(kParamNote), 0.0);
    }
    // The zoom keys ask the host for the next step's size, and a granted size
    // is the editor's.
    instance.resizeRequests.clear();
    ASSERT_TRUE(xdotool("key ctrl+plus"));
    loop([&] { return instance.fireTimers(); });
    ASSERT_EQ(instance.resizeRequests.size(), 1U);
    EXPECT_EQ(instance.resizeRequests.back(), std::pair(450U, 363U));
    uint32_t width = 0;
    uint32_t height = 0;
    ASSERT_TRUE(gui->get_size(plugin, &width, &height));
    EXPECT_EQ(std::pair(width, height), std::pair(450U, 363U));
    gui->destroy(plugin);
}

// A host that sets no scale: the editor takes the desktop's (Xft.dpi of the
// resource database) from create on, so that the size the host asks for
// first is already the scaled one; a scale the host sets wins.
TEST_F(ClapEditor, WithoutTheHostsScaleTheDesktopsIsTaken) {
    const Window root = DefaultRootWindow(display);
    const std::string resources = "Xft.dpi:\t144\n";
    XChangeProperty(display, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.data()),
                    static_cast<int>(resources.size()));
    XSync(display, False);
    const clap_plugin_t* plugin = instance.plugin();
    const auto size = [&] {
        uint32_t width = 0;
        uint32_t height = 0;
        gui->get_size(plugin, &width, &height);
        return std::pair(width, height);
    };
    ASSERT_TRUE(gui->create(plugin, CLAP_WINDOW_API_X11, false));
    EXPECT_EQ(size(), std::pair(540U, 435U));
    XResizeWindow(display, parent, 540, 435);
    clap_window_t window{};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = parent;
    ASSERT_TRUE(gui->set_parent(plugin, &window));
    EXPECT_TRUE(instance.resizeRequests.empty()) << "the size it had was asked for again";
    EXPECT_EQ(size(), std::pair(540U, 435U));
    gui->destroy(plugin);

    ASSERT_TRUE(gui->create(plugin, CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE(gui->set_scale(plugin, 2.0));
    ASSERT_TRUE(gui->set_parent(plugin, &window));
    EXPECT_EQ(size(), std::pair(720U, 580U));
    gui->destroy(plugin);
    XDeleteProperty(display, root, XA_RESOURCE_MANAGER);
    XSync(display, False);
}

// A scale picked from the editor's menu is a change of the session that no
// parameter carries: the host hears it through the state extension.
TEST_F(ClapEditor, AScalePickedInTheEditorMarksTheHostsStateDirty) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "lumivox-clap-editor-scales";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "fifths.scl") << "fifths\n1\n3/2\n";
    setenv("LUMIVOX_SCALES", folder.c_str(), 1);
    const clap_plugin_t* plugin = instance.plugin();
    ASSERT_TRUE(gui->create(plugin, CLAP_WINDOW_API_X11, false));
    clap_window_t window{};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = parent;
    ASSERT_TRUE(gui->set_parent(plugin, &window));
    ASSERT_TRUE(gui->show(plugin));
    loop([&] { return instance.fireTimers(); });
    EXPECT_EQ(instance.dirtyMarks, 0);
    // The scale menu opened, its last entry (the folder's one file) picked.
    ASSERT_TRUE(xdotool("mousemove 50 20 click 1"));
    loop([&] { return instance.fireTimers(); });
    ASSERT_TRUE(xdotool("key End key Return"));
    loop([&] { return instance.fireTimers(); });
    EXPECT_EQ(instance.dirtyMarks, 1);
    EXPECT_EQ(instance.wrongThreadCalls, 0);
    gui->destroy(plugin);
    unsetenv("LUMIVOX_SCALES");
    std::filesystem::remove_all(folder);
}
