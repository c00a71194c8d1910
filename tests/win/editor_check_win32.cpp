/*
 * Drives the editor through synchronous mouse and key messages, then reads the parameters back and
 * looks for matching audioMasterAutomate calls in the recorder. pump() runs the message loop and
 * effEditIdle between steps, so that the editor can catch up before a result is read. Native menus
 * block the click that opens them, so thread timers armed beforehand pick an entry, close the
 * editor or end the menu; they share their settings and outcome with the checks through
 * namespace-level variables. checkEditor opens the editor twice in one host window, then once more
 * at another zoom, and collects failures and notes along the way.
 */
#include <windows.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <thread>

#include "editor_check.h"
#include "param_ids.h"
#include "png_file.h"
#include "recording_host.h"

namespace {

// The unscaled size. findEditorWindow recognises the editor by it, so the search works only before
// any zoom.
constexpr int32_t kEditorWidth = 360;
constexpr int32_t kEditorHeight = 290;

// Where the controls sit in the editor window, in its client pixels.
constexpr POINT kBypassButton{75, 47};
constexpr int32_t kNoteRowY = 64;
// Left edge of the handle at value 0. Its centre is half a handle width further, so it runs from x
// 66 at value 0 to 213 at value 1.
constexpr int32_t kSliderLeft = 60;
constexpr int32_t kSliderTravel = 147;  // from the left limit 60 to the right limit 207
constexpr int32_t kHandleWidth = 12;

constexpr POINT kChordMenu{62, 222};
constexpr POINT kVoiceMenu{250, 222};
// Serves both as the zero-based menu entry to pick and as the parameter value expected afterwards.
constexpr int32_t kChordDur7 = 3;

LRESULT CALLBACK hostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND createHostWindow() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = hostWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = "RenderHostEditorFrame";
    RegisterClassA(&windowClass);
    // Clipping the children keeps the frame's own painting from drawing over the editor inside it.
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    RECT frame{0, 0, kEditorWidth, kEditorHeight};
    // Grows the rectangle outwards from the wanted client area, so left and top turn negative and
    // the outer size must be taken as differences.
    AdjustWindowRect(&frame, style, FALSE);
    HWND window = CreateWindowExA(0, windowClass.lpszClassName, "render host", style, 20, 20,
                                  frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                  nullptr, windowClass.hInstance, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    return window;
}

// Runs the message loop for a while, idling the editor as hosts do.
void pump(AEffect* effect, std::chrono::milliseconds duration) {
    // The steady clock keeps the wait unaffected by changes to the system time. With at least 10
    // ms of sleep per round, 300 ms gives at most 30 idle calls.
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
        MSG message;
        // A null window takes the messages of the whole thread, the editor's included. The queue
        // is emptied before each idle call.
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        effect_calls::dispatch(effect, effEditIdle, 0, 0, nullptr, 0.0F);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Carries the wanted parent into the enumeration callback and the match back out; found stays null
// when nothing fits.
struct EditorSearch {
    HWND parent;
    HWND found;
};

// Called by EnumChildWindows, which also visits grandchildren; the GetParent test rules those out.
// Returning FALSE ends the enumeration at the first match.
BOOL CALLBACK matchEditorWindow(HWND child, LPARAM context) {
    auto* search = reinterpret_cast<EditorSearch*>(context);
    RECT client{};
    GetClientRect(child, &client);
    if (GetParent(child) == search->parent && client.right - client.left == kEditorWidth &&
        client.bottom - client.top == kEditorHeight) {
        search->found = child;
        return FALSE;
    }
    return TRUE;
}

// The editor's window: a direct child of the host's window, of the editor's size.
HWND findEditorWindow(HWND parent) {
    EditorSearch search{parent, nullptr};
    EnumChildWindows(parent, matchEditorWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A native menu waits for the user in a message loop of its own; timers of
// this thread run there, and this one picks an entry with the keyboard, as a
// user would: the first Down selects entry 0.
int32_t menuEntryToPick = 0;

void CALLBACK pickMenuEntry(HWND /*window*/, UINT /*message*/, UINT_PTR timer, DWORD /*time*/) {
    HWND menu = FindWindowA("#32768", nullptr);  // the system's class of pop-up menus
    if (menu == nullptr || IsWindowVisible(menu) == 0) {
        return;  // not shown yet: the next tick tries again
    }
    // Stops the timer before the keys are posted, so that a later tick cannot send a second series
    // to the menu.
    KillTimer(nullptr, timer);
    // Posted rather than sent, so the menu's own loop reads the keys after this callback returns.
    // For entry 3 the loop runs with i from 0 to 3: four Downs select entries 0, 1, 2 and 3, and
    // Return then takes the last.
    for (int32_t i = 0; i <= menuEntryToPick; ++i) {
        PostMessageA(menu, WM_KEYDOWN, VK_DOWN, 0);
    }
    PostMessageA(menu, WM_KEYDOWN, VK_RETURN, 0);
}

// A host may close the editor while its menu waits for the user.
AEffect* effectToCloseDuringMenu = nullptr;

void CALLBACK closeEditorDuringMenu(HWND /*window*/, UINT /*message*/, UINT_PTR timer,
                                    DWORD /*time*/) {
    HWND menu = FindWindowA("#32768", nullptr);
    if (menu == nullptr || IsWindowVisible(menu) == 0) {
        return;
    }
    KillTimer(nullptr, timer);
    // Runs inside the menu's loop, while the click that opened the menu has not returned, so the
    // effect is entered again from within its own mouse handling.
    effect_calls::dispatch(effectToCloseDuringMenu, effEditClose, 0, 0, nullptr, 0.0F);
}

// Ends a menu that nothing else ended, so that the check fails instead of
// hanging.
bool menuHadToBeEnded = false;

// The flag lets the caller tell a menu that was forced shut from one that ended by itself; it must
// be reset before each menu is opened.
void CALLBACK giveUpOnMenu(HWND /*window*/, UINT /*message*/, UINT_PTR timer, DWORD /*time*/) {
    KillTimer(nullptr, timer);
    menuHadToBeEnded = true;
    EndMenu();
}

// SendMessage calls the window procedure directly on this thread, so click() returns only when the
// editor has handled the release, and any menu it opened in between has ended. The real cursor
// does not move.
void click(HWND window, POINT at) {
    const LPARAM position = MAKELPARAM(at.x, at.y);
    SendMessageA(window, WM_MOUSEMOVE, 0, position);
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, position);
    SendMessageA(window, WM_LBUTTONUP, 0, position);
}

void drag(HWND window, POINT from, POINT to) {
    SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(from.x, from.y));
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    for (int step = 1; step <= 8; ++step) {
        // Multiplying before dividing makes step 8 land exactly on the target. From 66 to 355,
        // step 1 gives 66 + 289 / 8 = 102 and step 8 gives 355.
        const LONG x = from.x + (to.x - from.x) * step / 8;
        const LONG y = from.y + (to.y - from.y) * step / 8;
        SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
    }
    SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
}

// Copies what the screen shows of the window, the way a screenshot tool does.
bool saveScreenshot(HWND window, const std::string& path) {
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    // The source is the device context of the whole screen, so the client origin is needed in
    // screen coordinates. Whatever covers the editor would appear in the picture too.
    ClientToScreen(window, &origin);
    const int32_t width = client.right;
    const int32_t height = client.bottom;

    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    const bool copied =
        BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY) != 0;
    // GDI may batch its drawing; the copy must be finished before the bitmap's memory is read
    // directly.
    GdiFlush();

    std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    const auto* bgrx = static_cast<const uint8_t*>(bits);
    // Rows of 32-bit pixels need no padding, so pixel i starts at byte i * 4. The null test skips
    // the loop when no bitmap was created.
    for (size_t i = 0; bits != nullptr && i < rgb.size() / 3; ++i) {
        // The bitmap stores blue, green, red and an unused byte; the PNG writer takes red first.
        rgb[i * 3] = bgrx[i * 4 + 2];
        rgb[i * 3 + 1] = bgrx[i * 4 + 1];
        rgb[i * 3 + 2] = bgrx[i * 4];
    }
    // A bitmap must be out of the device context before it can be deleted.
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return copied && writePng(path, width, height, rgb);
}

// Whether the plug-in reported that change to the host.
bool automated(const RecordingHost& host, int32_t index, float value) {
    // Searches everything recorded so far, not just the latest call. Exact comparison suits the
    // values asked for here, 1 and 3, which a float holds exactly.
    for (const HostCall& change : host.callsOf(audioMasterAutomate)) {
        if (change.index == index && change.opt == value) {
            return true;
        }
    }
    return false;
}

// A host that resizes plug-in windows (canDo "sizeWindow"): at the
// system's 96 DPI the editor opens at 360 by 290; Ctrl and + (the key state
// set as the keyboard would) asks the host for 450 by 363, scale 1.25, and
// a drag at scaled coordinates reaches Note's end.
void checkZoomInAResizingHost(RecordingHost& recorder, AEffect* effect, HWND host,
                              EditorCheck& check) {
    auto fail = [&check](const std::string& what) { check.failures.push_back(what); };
    recorder.resizesWindows = true;
    // Drops what the earlier openings recorded, so that the size requests counted below belong to
    // this opening.
    recorder.calls.clear();
    effect_calls::dispatch(effect, effEditOpen, 0, 0, host, 0.0F);
    pump(effect, std::chrono::milliseconds(300));
    HWND editor = findEditorWindow(host);
    if (editor == nullptr || !recorder.callsOf(audioMasterSizeWindow).empty()) {
        fail("in a host that resizes windows, at 96 DPI, the editor did not open at 360 by 290");
        effect_calls::dispatch(effect, effEditClose, 0, 0, nullptr, 0.0F);
        return;
    }
    std::array<BYTE, 256> keys{};
    GetKeyboardState(keys.data());
    // The high bit marks a key as held down in this thread's key table. WM_KEYDOWN is sent
    // synchronously, so Ctrl can be released right after it.
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys.data());
    SendMessageA(editor, WM_KEYDOWN, VK_OEM_PLUS, 0);
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys.data());
    pump(effect, std::chrono::milliseconds(100));
    const std::vector<HostCall> asked = recorder.callsOf(audioMasterSizeWindow);
    RECT client{};
    GetClientRect(editor, &client);
    ERect* rect = nullptr;
    effect_calls::dispatch(effect, effEditGetRect, 0, 0, static_cast<void*>(&rect), 0.0F);
    // The request carries the width in index and the height in value. 360 * 1.25 is 450, and 290 *
    // 1.25 is 362.5, rounded up to 363. Exactly one request is accepted.
    if (asked.size() != 1 || asked[0].index != 450 || asked[0].value != 363 ||
        client.right != 450 || client.bottom != 363 || rect == nullptr || rect->right != 450 ||
        rect->bottom != 363) {
        fail("Ctrl and + did not ask the host for 450 by 363 and take that size");
    } else {
        check.notes.emplace_back(
            "Ctrl and +: the host was asked for 450 by 363, and the window "
            "and effEditGetRect took it");
    }
    // The earlier drag left Note at 1. Setting it to 0 puts the handle at a known place, where the
    // drag has to start.
    effect_calls::setParameter(effect, kParamNote, 0.0F);
    pump(effect, std::chrono::milliseconds(100));
    constexpr double kScale = 1.25;
    // Adding 0.5 rounds to the nearest pixel: the handle's centre at 66 becomes 82.5 and then 83,
    // and the row at 64 becomes 80.
    const auto scaled = [](double logical) { return static_cast<LONG>(logical * kScale + 0.5); };
    drag(editor, {scaled(kSliderLeft + kHandleWidth / 2), scaled(kNoteRowY)},
         {450 - 5, scaled(kNoteRowY)});
    pump(effect, std::chrono::milliseconds(100));
    if (effect_calls::getParameter(effect, kParamNote) != 1.0F) {
        fail("at scale 1.25 a drag at scaled coordinates did not take Note to its end");
    } else {
        check.notes.emplace_back("at 1.25: dragged Note at scaled coordinates to its end");
    }
    effect_calls::dispatch(effect, effEditClose, 0, 0, nullptr, 0.0F);
    recorder.resizesWindows = false;
}

}  // namespace

// Only a missing effect ends the check early; other failures are recorded and the run goes on, so
// one run can report several.
EditorCheck checkEditor(effect_calls::EntryPoint entry, const std::string& screenshotPath) {
    EditorCheck check;
    auto fail = [&check](const std::string& what) { check.failures.push_back(what); };
    RecordingHost recorder;
    AEffect* effect = recorder.createWith([entry](audioMasterCallback audioMaster) {
        return effect_calls::createEffect(entry, audioMaster);
    });
    if (effect == nullptr) {
        fail("the entry made no effect");
        return check;
    }
    auto call = [effect](int32_t opcode, intptr_t value = 0, void* ptr = nullptr) {
        return effect_calls::dispatch(effect, opcode, 0, value, ptr, 0.0F);
    };
    call(effOpen);
    if ((effect->flags & effFlagsHasEditor) == 0) {
        fail("the effect declares no editor");
    }
    // The effect stores a pointer here. Starting from null exposes an effect that leaves it unset.
    ERect* rect = nullptr;
    call(effEditGetRect, 0, static_cast<void*>(&rect));
    if (rect == nullptr || rect->right - rect->left != kEditorWidth ||
        rect->bottom - rect->top != kEditorHeight) {
        fail("effEditGetRect does not give 360 by 290");
    }

    // A handle that is no window: the editor must answer and stay usable.
    call(effEditOpen, 0, reinterpret_cast<void*>(static_cast<uintptr_t>(0x7FF0)));
    pump(effect, std::chrono::milliseconds(50));
    call(effEditClose);

    HWND host = createHostWindow();
    // The first opening tries the controls and takes the screenshot; the second closes the editor
    // under an open menu, and shows that it can be opened again.
    for (int opening = 1; opening <= 2; ++opening) {
        call(effEditOpen, 0, host);
        pump(effect, std::chrono::milliseconds(300));
        HWND editor = findEditorWindow(host);
        if (editor == nullptr) {
            fail("opening " + std::to_string(opening) + ": no 360 by 290 child window");
            call(effEditClose);
            continue;
        }
        check.notes.push_back("opening " + std::to_string(opening) +
                              ": found the 360 by 290 editor window");
        if (opening == 1) {
            // Bypass must start at 0, otherwise finding 1 afterwards would not prove that the
            // click switched it.
            const float bypassBefore = effect_calls::getParameter(effect, kParamBypass);
            click(editor, kBypassButton);
            pump(effect, std::chrono::milliseconds(100));
            if (effect_calls::getParameter(effect, kParamBypass) != 1.0F || bypassBefore != 0.0F ||
                !automated(recorder, kParamBypass, 1.0F)) {
                fail("clicking the Bypass button did not switch Bypass on through the host");
            } else {
                check.notes.emplace_back("clicked Bypass: on, and the host was told");
            }
            const float note = effect_calls::getParameter(effect, kParamNote);
            // Centre of the handle at the current value: for Note 0.5 it is 60 + 73.5 + 6 = 139.5,
            // cut to 139.
            const auto handleX =
                static_cast<LONG>(kSliderLeft + note * kSliderTravel + kHandleWidth / 2);
            // The target x of 355 lies far beyond the handle's last centre at 213, so this also
            // checks that the value stops at exactly 1.
            drag(editor, {handleX, kNoteRowY}, {kEditorWidth - 5, kNoteRowY});
            pump(effect, std::chrono::milliseconds(100));
            if (effect_calls::getParameter(effect, kParamNote) != 1.0F ||
                !automated(recorder, kParamNote, 1.0F)) {
                fail("dragging the Note slider to the right end did not give Note 1");
            } else {
                check.notes.emplace_back("dragged Note to the right end: 1, and the host was told");
            }
            menuEntryToPick = kChordDur7;
            menuHadToBeEnded = false;
            // Both timers must run before the click, which does not return while the menu is open.
            // The picker tries every 50 ms; the deadline ends the menu after 5 seconds.
            const UINT_PTR picker = SetTimer(nullptr, 0, 50, pickMenuEntry);
            const UINT_PTR deadline = SetTimer(nullptr, 0, 5000, giveUpOnMenu);
            click(editor, kChordMenu);
            // The callbacks stop their own timers when they act; these calls cover a timer that
            // never got that far, which would otherwise fire during a later pump.
            KillTimer(nullptr, picker);
            KillTimer(nullptr, deadline);
            pump(effect, std::chrono::milliseconds(100));
            if (menuHadToBeEnded ||
                effect_calls::getParameter(effect, kParamChords) !=
                    static_cast<float>(kChordDur7) ||
                !automated(recorder, kParamChords, static_cast<float>(kChordDur7))) {
                fail("picking DUR7 in the chord menu did not set the chord to 3");
            } else {
                check.notes.emplace_back(
                    "picked DUR7 in the native chord menu: 3, and the host was told");
            }
            // A change from the host side must show in the open window too.
            effect_calls::setParameter(effect, kParamMidi, 1.0F);
            // Gives the editor time to repaint, since the screenshot copies what is on the screen.
            pump(effect, std::chrono::milliseconds(200));
            if (!saveScreenshot(editor, screenshotPath)) {
                fail("no screenshot");
            }
        }
        if (opening == 2) {
            effectToCloseDuringMenu = effect;
            // Closing under the menu must count as no choice, so the voice is compared with its
            // value from before the click.
            const float selectBefore = effect_calls::getParameter(effect, kParamSelect);
            menuHadToBeEnded = false;
            const UINT_PTR closer = SetTimer(nullptr, 0, 50, closeEditorDuringMenu);
            const UINT_PTR deadline = SetTimer(nullptr, 0, 3000, giveUpOnMenu);
            click(editor, kVoiceMenu);
            KillTimer(nullptr, closer);
            KillTimer(nullptr, deadline);
            // No pump comes first: the window must already be gone when the click returns.
            if (IsWindow(editor) != 0 || menuHadToBeEnded ||
                effect_calls::getParameter(effect, kParamSelect) != selectBefore) {
                fail(
                    "closing the editor while its menu was open left the window or the menu, or "
                    "changed the voice");
            } else {
                check.notes.emplace_back("closed the editor while its native menu was open");
            }
        }
        call(effEditClose);  // the second close of opening 2 must change nothing
        pump(effect, std::chrono::milliseconds(50));
        if (IsWindow(editor) != 0) {
            fail("opening " + std::to_string(opening) +
                 ": the editor window outlived effEditClose");
        } else {
            check.notes.push_back("opening " + std::to_string(opening) +
                                  ": closed, its window gone");
        }
    }
    checkZoomInAResizingHost(recorder, effect, host, check);
    // The host window goes after the last effEditClose, because destroying it would take any child
    // editor window with it. effClose comes last, as the effect must not be called after it.
    DestroyWindow(host);
    call(effClose);
    return check;
}
