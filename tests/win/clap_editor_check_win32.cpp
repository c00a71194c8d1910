// The CLAP plug-in's editor in a window of the CLAP render host on Windows
// (under Wine on a virtual display): embedded through the gui extension, its
// idle driven by the host's timer alone while the host pumps its messages, a
// drag of Note's handle heard by the host with its gesture at the next flush.
// One thread.
#include <windows.h>

#include <chrono>
#include <thread>

#include "clap_editor_check.h"
#include "param_ids.h"

namespace {

constexpr int32_t kEditorWidth = 360;
constexpr int32_t kEditorHeight = 290;
// This and the handle position below are in the editor's client pixels and tied to its layout: a
// moved slider makes the drag miss and the check fail.
constexpr int32_t kNoteRowY = 64;
constexpr int32_t kNoteHandleX = 114;  // the default Note's handle

LRESULT CALLBACK hostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND createHostWindow() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = hostWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = "ClapRenderHostEditorFrame";
    RegisterClassA(&windowClass);
    // WS_CLIPCHILDREN keeps the frame from painting over the editor embedded in it.
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    RECT frame{0, 0, kEditorWidth, kEditorHeight};
    // Grows the wanted client area to the outer size with borders and title. Left and top become
    // negative, so the window's width is right minus left and not right alone.
    AdjustWindowRect(&frame, style, FALSE);
    HWND window = CreateWindowExA(0, windowClass.lpszClassName, "CLAP render host", style, 20, 20,
                                  frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                  nullptr, windowClass.hInstance, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    return window;
}

// The host's loop for a while: its messages, then its timers.
void pump(ClapInstance& instance, std::chrono::milliseconds duration) {
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
        MSG message;
        // Peeking does not block on an empty queue, as GetMessage would, so the timers below get
        // their turn even when no message arrives.
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        // The editor's idle work hangs on this call: without it the timer the plug-in asked for
        // would not fire.
        instance.fireTimers();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Null when there is no child; used to find the editor and, at the end, to see that it is gone.
HWND firstChild(HWND parent) { return GetWindow(parent, GW_CHILD); }

// Sent messages go straight to the window procedure and return when handled, so the whole drag is
// over before the next pump.
void drag(HWND window, POINT from, POINT to) {
    SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(from.x, from.y));
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    for (int step = 1; step <= 8; ++step) {
        // Multiplying before dividing makes the last step land exactly on the target. From 114 to
        // 340 the steps are 142, 170, 198 and so on up to 340.
        const LONG x = from.x + (to.x - from.x) * step / 8;
        SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, from.y));
    }
    SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
}

}  // namespace

std::vector<std::string> checkClapEditor(const ClapModule& module) {
    std::vector<std::string> failures;
    ClapInstance instance(module);
    const auto* gui = instance.extension<clap_plugin_gui_t>(CLAP_EXT_GUI);
    if (instance.plugin() == nullptr || gui == nullptr) {
        return {"no plug-in with an editor"};
    }
    const clap_plugin_t* plugin = instance.plugin();
    // The false asks for an embedded window, not a floating one. X11 must be turned down, or a
    // host could be told that a window type of another platform works.
    if (!gui->is_api_supported(plugin, CLAP_WINDOW_API_WIN32, false) ||
        gui->is_api_supported(plugin, CLAP_WINDOW_API_X11, false)) {
        failures.emplace_back("the editor does not take win32 windows, and only them");
    }
    HWND host = createHostWindow();
    // Exactly one timer is expected from create, before any window is attached. Its count is
    // checked again after destroy.
    if (!gui->create(plugin, CLAP_WINDOW_API_WIN32, false) || instance.timerCount() != 1) {
        failures.emplace_back("no editor made, or no timer asked for");
        DestroyWindow(host);
        return failures;
    }
    clap_window_t window{};
    // The api string says which member of the union holds the handle, so the two are set together.
    window.api = CLAP_WINDOW_API_WIN32;
    window.win32 = host;
    if (!gui->set_parent(plugin, &window) || !gui->show(plugin)) {
        failures.emplace_back("the editor did not open in the host's window");
    }
    pump(instance, std::chrono::milliseconds(300));
    HWND editor = firstChild(host);
    RECT client{};
    // A client rectangle starts at 0, 0, so right and bottom are its width and height.
    if (editor == nullptr || GetClientRect(editor, &client) == 0 || client.right != kEditorWidth ||
        client.bottom != kEditorHeight) {
        failures.emplace_back("no 360 x 290 editor window inside the host's");
    } else {
        // The target is 20 pixels short of the window's edge, beyond the end of the slider's
        // travel, so Note has to stop at exactly 1.0.
        drag(editor, {kNoteHandleX, kNoteRowY}, {kEditorWidth - 20, kNoteRowY});
        pump(instance, std::chrono::milliseconds(300));
        // Cleared after the pumping, so the events counted below are those this flush brings out.
        // The flush gets an empty list: it only collects.
        instance.outputEvents.clear();
        instance.flush(ClapEventList{});
        int begins = 0;
        int ends = 0;
        // No Note value is negative, so a drag that reported no value at all fails the comparison
        // with 1.0.
        double last = -1.0;
        for (const ClapOutputEvent& e : instance.outputEvents) {
            if (e.paramId != kParamNote) {
                continue;
            }
            begins += e.type == CLAP_EVENT_PARAM_GESTURE_BEGIN ? 1 : 0;
            ends += e.type == CLAP_EVENT_PARAM_GESTURE_END ? 1 : 0;
            last = e.type == CLAP_EVENT_PARAM_VALUE ? e.value : last;
        }
        // A host records a drag as one gesture, so one begin and one end are required however many
        // values came between them. The plug-in's own value must agree with the last one reported.
        if (begins != 1 || ends != 1 || last != 1.0 || instance.paramValue(kParamNote) != 1.0) {
            failures.emplace_back("the drag of Note did not reach the host whole");
        }
    }
    // Destroyed while the host window still stands. DestroyWindow on the host takes its children
    // along, so in the other order an editor window left behind would go unnoticed.
    gui->destroy(plugin);
    if (instance.timerCount() != 0 || firstChild(host) != nullptr) {
        failures.emplace_back("the editor left its timer or its window behind");
    }
    DestroyWindow(host);
    return failures;
}
