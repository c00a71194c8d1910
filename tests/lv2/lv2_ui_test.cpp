// The UI module as hosts load it, on the display that run_with_xvfb.sh
// gives: embedded in a parent window the test makes, with the size it asks
// the host for, and for a host that cannot embed a top-level window of its
// own through the show interface; at the host's scale factor, drags and
// clicks at scaled coordinates (xdotool), and the sizes the host's window
// takes. One thread, the UI thread.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include "lv2_ports.h"
#include "lv2_urid_table.h"
#include "lv2_uris.h"

namespace {

// The size is checked twice, once in what the UI asks of the host and once on the window it really
// made.
constexpr int kWidth = 360;
constexpr int kHeight = 290;

struct HostSide {
    std::vector<uint32_t> writtenPorts;
    std::map<uint32_t, float> portValues;  // the last float written to each port
    int askedWidth = 0;
    int askedHeight = 0;
};

void writePort(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol,
               const void* buffer) {
    auto* host = static_cast<HostSide*>(controller);
    host->writtenPorts.push_back(port);
    if (protocol == 0 && size == sizeof(float) && buffer != nullptr) {
        std::memcpy(&host->portValues[port], buffer, sizeof(float));
    }
}

bool xdotool(const std::string& arguments) {
    return std::system(("xdotool " + arguments).c_str()) == 0;
}

// Notes the request and reports success with 0, but resizes nothing, so the window size a test
// measures is the UI's own doing.
int resizeTo(LV2UI_Feature_Handle handle, int width, int height) {
    auto* host = static_cast<HostSide*>(handle);
    host->askedWidth = width;
    host->askedHeight = height;
    return 0;
}

// The root window's child titled title, or 0.
Window topLevelTitled(Display* display, const char* title) {
    // Looks only at direct children of the root, so a window that a window manager has wrapped in
    // a frame would not be found. The first match ends the search.
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // Waits until the server has handled everything this connection sent, so the tree read next is
    // up to date with it.
    XSync(display, False);
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
        return 0;
    }
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        char* name = nullptr;
        // A window without a name gives no string, so both the status and the pointer are checked
        // before the comparison. Xlib allocates the name, and it is freed for each window, match
        // or not.
        if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
            found = std::strcmp(name, title) == 0 ? children[i] : 0;
            XFree(name);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

class Lv2Ui : public ::testing::Test {
protected:
    void SetUp() override {
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "no display: run under run_with_xvfb.sh";
        // Kept loaded, as hosts keep UI modules: cairo and fontconfig under it
        // keep caches for the life of the process, which an unload would orphan.
        module = dlopen(LUMIVOX_LV2_UI_MODULE, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        ASSERT_NE(module, nullptr) << dlerror();
        const auto entry =
            reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(module, "lv2ui_descriptor"));
        ASSERT_NE(entry, nullptr);
        descriptor = entry(0);
        ASSERT_NE(descriptor, nullptr);
        EXPECT_STREQ(descriptor->URI, lv2_uris::kUi);
        // Hosts list a module's UIs by counting up until null, so this pins the module to exactly
        // one.
        EXPECT_EQ(entry(1), nullptr);
    }
    // Runs even when an assertion in SetUp failed, hence the null checks: without a display, for
    // example, neither pointer was set.
    void TearDown() override {
        if (module != nullptr) {
            // Because of RTLD_NODELETE this only drops the reference. The code stays mapped, and
            // the next test meets the module with its static data as this one left it.
            dlclose(module);
        }
        if (display != nullptr) {
            XCloseDisplay(display);
        }
    }

    LV2UI_Handle instantiate(void* parent, LV2UI_Widget* widget) {
        std::vector<const LV2_Feature*> list{&mapFeature};
        if (parent != nullptr) {
            parentFeature = {LV2_UI__parent, parent};
            list.push_back(&parentFeature);
        }
        list.push_back(&resizeFeature);
        if (scaleFactor > 0.0F) {
            options[0] = {LV2_OPTIONS_INSTANCE,       0,
                          urids(LV2_UI__scaleFactor), sizeof(float),
                          urids(LV2_ATOM__Float),     &scaleFactor};
            options[1] = {};
            list.push_back(&optionsFeature);
        }
        list.push_back(nullptr);
        return descriptor->instantiate(descriptor, lv2_uris::kPlugin, LUMIVOX_LV2_BUNDLE_DIR,
                                       writePort, &host, widget, list.data());
    }

    Display* display = nullptr;
    void* module = nullptr;
    const LV2UI_Descriptor* descriptor = nullptr;
    HostSide host;
    UridTable urids;
    LV2UI_Resize resize{&host, resizeTo};
    LV2_Feature mapFeature{LV2_URID__map, urids.featureData()};
    LV2_Feature resizeFeature{LV2_UI__resize, &resize};
    LV2_Feature parentFeature{};
    // Above 0: the host passes it as ui:scaleFactor.
    float scaleFactor = 0.0F;
    std::array<LV2_Options_Option, 2> options{};
    LV2_Feature optionsFeature{LV2_OPTIONS__options, options.data()};
};

TEST_F(Lv2Ui, EmbedsInTheHostsWindowAtItsFixedSizeAndAsksForItsValues) {
    // At 400 by 400 the parent is larger than the UI, so a child that merely filled its parent
    // would fail the size checks below.
    const Window parent =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 400, 400, 0, 0, 0);
    XMapWindow(display, parent);
    // The parent has to exist on the server before the UI is told to put a window inside it.
    XSync(display, False);
    LV2UI_Widget widget = nullptr;
    // NOLINTNEXTLINE(performance-no-int-to-ptr): ui:parent carries the window as a pointer
    LV2UI_Handle ui = instantiate(reinterpret_cast<void*>(static_cast<uintptr_t>(parent)), &widget);
    ASSERT_NE(ui, nullptr);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(host.askedWidth, kWidth);
    EXPECT_EQ(host.askedHeight, kHeight);

    // For an X11 UI the widget is the window's number carried in a pointer, so it is cast back and
    // not dereferenced.
    const auto child = static_cast<Window>(reinterpret_cast<uintptr_t>(widget));
    XWindowAttributes attributes{};
    ASSERT_NE(XGetWindowAttributes(display, child, &attributes), 0);
    EXPECT_EQ(attributes.width, kWidth);
    EXPECT_EQ(attributes.height, kHeight);
    Window root = 0;
    Window childParent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    ASSERT_NE(XQueryTree(display, child, &root, &childParent, &children, &count), 0);
    if (children != nullptr) {
        XFree(children);
    }
    EXPECT_EQ(childParent, parent);

    // The first thing it says to the plug-in: send the values (on the event port).
    ASSERT_FALSE(host.writtenPorts.empty());
    // Only the first write is pinned; whatever the UI sends after it is left open.
    EXPECT_EQ(host.writtenPorts.front(), static_cast<uint32_t>(lv2_ports::kControlIn));

    const auto* idle =
        static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->idle(ui), 0);
    // The UI goes before its parent: destroying the parent first would take the child window away
    // while the UI still held it.
    descriptor->cleanup(ui);
    XDestroyWindow(display, parent);
}

TEST_F(Lv2Ui, WithoutAParentTheShowInterfaceOpensAndClosesAWindowOfItsOwn) {
    LV2UI_Widget widget = nullptr;
    LV2UI_Handle ui = instantiate(nullptr, &widget);
    ASSERT_NE(ui, nullptr);
    // With nothing to embed in, there is no widget to hand back, and the handle alone drives the
    // show interface.
    EXPECT_EQ(widget, nullptr);
    const auto* show =
        static_cast<const LV2UI_Show_Interface*>(descriptor->extension_data(LV2_UI__showInterface));
    const auto* idle =
        static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
    ASSERT_NE(show, nullptr);
    ASSERT_NE(idle, nullptr);
    // Makes sure no window of that title is there yet, so that the one found after show() must
    // come from it.
    EXPECT_EQ(topLevelTitled(display, "Lumivox"), 0U);
    EXPECT_EQ(show->show(ui), 0);
    EXPECT_EQ(idle->idle(ui), 0);
    EXPECT_NE(topLevelTitled(display, "Lumivox"), 0U);
    EXPECT_EQ(show->show(ui), 0) << "a second show keeps the one window";
    EXPECT_EQ(show->hide(ui), 0);
    // This also covers the second show above: an extra window opened by it would still be found
    // here.
    EXPECT_EQ(topLevelTitled(display, "Lumivox"), 0U);

    // Shown again; the window manager's close button, as WM_DELETE_WINDOW:
    // idle says the UI closed, and the window is gone.
    EXPECT_EQ(show->show(ui), 0);
    const Window window = topLevelTitled(display, "Lumivox");
    ASSERT_NE(window, 0U);
    // No window manager is needed for this: the test sends the message one would send, with
    // WM_PROTOCOLS as the type and the protocol's atom in the first long.
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    // With an empty event mask the server delivers the event to the client that created the
    // window, which is the UI.
    XSendEvent(display, window, False, NoEventMask, &close);
    XSync(display, False);
    int closed = 0;
    // The event may not have reached the UI at the first idle call, so it is called up to 200
    // times, stopping at the first answer other than 0.
    for (int attempt = 0; attempt < 200 && closed == 0; ++attempt) {
        closed = idle->idle(ui);
    }
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(topLevelTitled(display, "Lumivox"), 0U);

    // Cleaned up while shown, the window goes with it.
    EXPECT_EQ(show->show(ui), 0);
    // Shows that the window had really come back after the close, without which the check after
    // cleanup would prove nothing.
    EXPECT_NE(topLevelTitled(display, "Lumivox"), 0U);
    descriptor->cleanup(ui);
    EXPECT_EQ(topLevelTitled(display, "Lumivox"), 0U);
}

// Each refusal has one cause: the first call offers the URID map but names another plug-in, the
// second names the right plug-in but offers no features. A null handle means there is nothing to
// clean up.
TEST_F(Lv2Ui, RefusesAnotherPluginAndAHostWithoutUridMap) {
    LV2UI_Widget widget = nullptr;
    const std::array<const LV2_Feature*, 2> features{&mapFeature, nullptr};
    EXPECT_EQ(descriptor->instantiate(descriptor, "urn:another:plugin", LUMIVOX_LV2_BUNDLE_DIR,
                                      writePort, &host, &widget, features.data()),
              nullptr);
    const std::array<const LV2_Feature*, 1> none{nullptr};
    EXPECT_EQ(descriptor->instantiate(descriptor, lv2_uris::kPlugin, LUMIVOX_LV2_BUNDLE_DIR,
                                      writePort, &host, &widget, none.data()),
              nullptr);
}

// The host's scale factor as ui:scaleFactor: the size the window takes and
// asks for, a drag and a click at scaled coordinates that write what they
// write at 1, and later sizes from the host's ui:resize and options.
TEST_F(Lv2Ui, AtTheHostsScaleFactorTheSizeAndTheClicksFollowIt) {
    const auto* idle =
        static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
    const auto* resizeInterface =
        static_cast<const LV2UI_Resize*>(descriptor->extension_data(LV2_UI__resize));
    const auto* optionsInterface = static_cast<const LV2_Options_Interface*>(
        descriptor->extension_data(LV2_OPTIONS__interface));
    ASSERT_NE(idle, nullptr);
    ASSERT_NE(resizeInterface, nullptr);
    ASSERT_NE(optionsInterface, nullptr);
    const uint32_t notePort = lv2_ports::paramPort(kParamNote);
    std::map<float, float> clickedNote;  // by scale
    for (const float scale : {1.0F, 2.0F}) {
        SCOPED_TRACE(scale);
        scaleFactor = scale;
        host = HostSide{};
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;  // at the screen's corner, for xdotool
        const Window parent =
            XCreateWindow(display, DefaultRootWindow(display), 0, 0, 1200, 1000, 0, CopyFromParent,
                          InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
        XMapWindow(display, parent);
        XSync(display, False);
        LV2UI_Widget widget = nullptr;
        // NOLINTNEXTLINE(performance-no-int-to-ptr): ui:parent carries the window as a pointer
        LV2UI_Handle ui =
            instantiate(reinterpret_cast<void*>(static_cast<uintptr_t>(parent)), &widget);
        ASSERT_NE(ui, nullptr);
        const int width = static_cast<int>(std::lround(kWidth * scale));
        const int height = static_cast<int>(std::lround(kHeight * scale));
        EXPECT_EQ(host.askedWidth, width);
        EXPECT_EQ(host.askedHeight, height);
        const auto child = static_cast<Window>(reinterpret_cast<uintptr_t>(widget));
        const auto childSize = [&] {
            XWindowAttributes now{};
            XGetWindowAttributes(display, child, &now);
            return std::pair{now.width, now.height};
        };
        EXPECT_EQ(childSize(), std::pair(width, height));
        const auto pump = [&] {
            for (int i = 0; i < 8; ++i) {
                XSync(display, False);
                idle->idle(ui);
                std::this_thread::sleep_for(std::chrono::milliseconds(15));
            }
        };
        pump();
        const auto at = [scale](int logical) {
            return std::to_string(static_cast<int>(std::lround(logical * scale)));
        };
        ASSERT_TRUE(xdotool("mousemove " + at(61) + " " + at(64) + " mousedown 1 mousemove " +
                            at(180) + " " + at(64) + " mousemove " + at(340) + " " + at(64) +
                            " mouseup 1"));
        pump();
        ASSERT_TRUE(host.portValues.contains(notePort));
        const float top = host.portValues[notePort];
        ASSERT_TRUE(xdotool("mousemove " + at(150) + " " + at(64) + " click 1"));
        pump();
        EXPECT_LT(host.portValues[notePort], top);
        clickedNote[scale] = host.portValues[notePort];

        // The host's window dragged larger: the editor fills what its aspect
        // allows and says so; a scale from the options does the same.
        EXPECT_EQ(resizeInterface->ui_resize(ui, 1100, 870), 0);
        EXPECT_EQ(childSize(), std::pair(1080, 870));
        EXPECT_EQ(host.askedWidth, 1080);
        EXPECT_EQ(host.askedHeight, 870);
        EXPECT_NE(resizeInterface->ui_resize(ui, 0, 870), 0);
        EXPECT_EQ(childSize(), std::pair(1080, 870));
        float two = 2.0F;
        const std::array<LV2_Options_Option, 2> later{
            LV2_Options_Option{LV2_OPTIONS_INSTANCE, 0, urids(LV2_UI__scaleFactor), sizeof(float),
                               urids(LV2_ATOM__Float), &two},
            LV2_Options_Option{}};
        EXPECT_EQ(optionsInterface->set(ui, later.data()), LV2_OPTIONS_SUCCESS);
        EXPECT_EQ(childSize(), std::pair(720, 580));
        EXPECT_EQ(host.askedWidth, 720);
        EXPECT_EQ(host.askedHeight, 580);
        // The zoom keys (the window has the keyboard since the click).
        ASSERT_TRUE(xdotool("key ctrl+minus"));
        pump();
        EXPECT_EQ(childSize(), std::pair(630, 508));
        EXPECT_EQ(host.askedWidth, 630);
        EXPECT_EQ(host.askedHeight, 508);
        descriptor->cleanup(ui);
        XDestroyWindow(display, parent);
    }
    EXPECT_EQ(clickedNote[2.0F], clickedNote[1.0F]) << "the click at 2 landed elsewhere";
}

}  // namespace
