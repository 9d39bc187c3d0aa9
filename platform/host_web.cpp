// host_web.cpp -- the machine in a web page: the picture on a canvas, keys
// and the mouse from the page's events, the title in the tab, files in the
// browser's storage, timers for the one thread. The browser side is
// web/host_web.js; the page's script calls the web_* entry points below.
//
// The editor waits for input as a blocking call; the page's program is
// built so that such a wait yields to the browser (emscripten's Asyncify)
// until the page's script wakes it after handing over an event.
#include "platform/host_web.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <emscripten/emscripten.h>
#include <emscripten/eventloop.h>
#include <string_view>

#include "platform/browser_keys.h"
#include "platform/host.h"
#include "platform/host_timer.h"
#include "platform/letterbox.h"
#include "platform/vga.h"

// web/host_web.js
extern "C" {
int skyvane_mount(const char* folder);
void skyvane_wait();
void skyvane_present(const std::uint8_t* rgba);
void skyvane_video(int mode);
void skyvane_title(const char* title);
void skyvane_place_picture(int x, int y, int w, int h);
void skyvane_request_sync();
void skyvane_offer_recovery(int offer);
void skyvane_ended();
}

namespace {

constexpr int RGBA = 4;
constexpr int PICTURE_MODE = 0x13;

// What the page last said about the area the picture is shown in: its size
// in CSS pixels and in the screen's own pixels.
struct Area {
    int css_w = PICTURE_WIDTH;
    int css_h = PICTURE_HEIGHT;
    int device_w = PICTURE_WIDTH;
    int device_h = PICTURE_HEIGHT;
};

struct WebHost {
    std::deque<HostEvent> input;
    std::array<std::uint8_t, VGA_MEMORY_SIZE * RGBA> picture{};
    std::array<std::uint32_t, VGA_MEMORY_SIZE> argb{};
    Area area;
    std::uint8_t pressed = 0;  // MouseButton bits whose press was delivered
    bool shown = false;
};

WebHost host;

void deliver(const HostEvent& event) { host.input.push_back(event); }

void deliver_mouse(const HostMouse& mouse, std::uint8_t shift_flags)
{
    // Motion the program has not yet taken only needs its last position.
    if (mouse.action == MouseAction::move && !host.input.empty()) {
        HostEvent& last = host.input.back();
        if (last.kind == HostInput::mouse && last.mouse.action == MouseAction::move &&
            last.shift_flags == shift_flags) {
            last.mouse = mouse;
            return;
        }
    }
    deliver({HostInput::mouse, NO_KEY, mouse, shift_flags});
}

// The shift state as the BIOS keeps it, from an event's modifier keys. A
// browser does not say which Shift is held: it counts as the left one.
// AltGr only types, as in the window.
std::uint8_t shift_flags_of(int shift, int ctrl, int alt, int alt_graph)
{
    std::uint8_t flags = 0;
    if (shift != 0)
        flags |= SHIFT_FLAG_LEFT_SHIFT;
    if (alt_graph == 0) {
        if (ctrl != 0)
            flags |= SHIFT_FLAG_CTRL;
        if (alt != 0)
            flags |= SHIFT_FLAG_ALT;
    }
    return flags;
}

PicturePoint point_in_picture(double x, double y)
{
    const Area& a = host.area;
    return window_point(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)), a.css_w, a.css_h, a.device_w,
                        a.device_h);
}

// Flags of web_key_down's answer.
constexpr int KEY_TAKEN = 1;        // the browser must not act on the press
constexpr int KEY_FULL_SCREEN = 2;  // Alt+Enter: the page's full screen on or off

// The page's mouse actions, as web_mouse numbers them.
constexpr int PAGE_MOVE = 0;
constexpr int PAGE_PRESS = 1;
constexpr int PAGE_RELEASE = 2;
constexpr int PAGE_WHEEL = 3;

// A browser's button number (0 left, 1 middle, 2 right) as a mouse driver's bit.
MouseButton page_button(int button)
{
    switch (button) {
    case 0: return MouseButton::left;
    case 1: return MouseButton::middle;
    case 2: return MouseButton::right;
    default: return MouseButton::none;
    }
}

struct LaterCall {
    HostTimerCallback callback;
    void* context;
};

void run_later_call(void* data)
{
    const LaterCall* call = static_cast<LaterCall*>(data);
    const LaterCall copy = *call;
    delete call;
    copy.callback(copy.context);
    // Whatever the call wrote goes to the browser's storage too.
    skyvane_request_sync();
}

}  // namespace

// ---- host.h ---------------------------------------------------------------

bool host_video_mode(int mode)
{
    host.shown = mode == PICTURE_MODE;
    skyvane_video(mode);
    return true;
}

std::string host_video_failure() { return ""; }

void host_present()
{
    if (!host.shown)
        return;
    vga_picture_argb(host.argb.data());
    std::uint8_t* out = host.picture.data();
    for (const std::uint32_t pixel : host.argb) {
        *out++ = static_cast<std::uint8_t>(pixel >> 16);
        *out++ = static_cast<std::uint8_t>(pixel >> 8);
        *out++ = static_cast<std::uint8_t>(pixel);
        *out++ = static_cast<std::uint8_t>(pixel >> 24);
    }
    skyvane_present(host.picture.data());
}

void host_set_title(const char* title) { skyvane_title(title); }

std::uint64_t host_clock_us() { return static_cast<std::uint64_t>(emscripten_get_now() * 1000.0); }

HostEvent host_wait_event()
{
    while (host.input.empty())
        web_wait();
    const HostEvent event = host.input.front();
    host.input.pop_front();
    return event;
}

// ---- host_timer.h ---------------------------------------------------------

int host_call_later(unsigned delay_ms, HostTimerCallback callback, void* context)
{
    return emscripten_set_timeout(run_later_call, delay_ms, new LaterCall{callback, context});
}

void host_cancel_call(int id)
{
    // The call's record is the timer's user data; emscripten gives no way
    // back to it, so a cancelled call leaves it (a few bytes, rarely).
    emscripten_clear_timeout(id);
}

// ---- host_web.h -----------------------------------------------------------

bool web_mount_storage(const char* folder) { return skyvane_mount(folder) != 0; }

bool web_input_waiting() { return !host.input.empty(); }

void web_wait()
{
    skyvane_request_sync();
    skyvane_wait();
}

void web_offer_recovery(bool offer) { skyvane_offer_recovery(offer ? 1 : 0); }

void web_program_ended() { skyvane_ended(); }

// ---- Entry points for the page's script -----------------------------------

extern "C" {

// A keydown: its `key`, `code` and modifier state. The answer's bits say
// whether the browser must leave the press alone and whether it asked for
// full screen.
EMSCRIPTEN_KEEPALIVE int web_key_down(const char* key, const char* code, int ctrl, int shift, int alt, int alt_graph,
                                      int num_lock, int meta)
{
    // The desktop's own chords (Cmd on a Mac) stay the browser's.
    if (meta != 0)
        return 0;
    const std::string_view name = key;
    if (alt != 0 && alt_graph == 0 && name == "Enter")
        return KEY_TAKEN | KEY_FULL_SCREEN;
    unsigned modifiers = 0;
    if (shift != 0)
        modifiers |= KEYMOD_SHIFT;
    if (num_lock != 0)
        modifiers |= KEYMOD_NUM_LOCK;
    if (alt_graph != 0) {
        modifiers |= KEYMOD_ALT_GR;  // some browsers report Ctrl and Alt with it too
    } else {
        if (ctrl != 0)
            modifiers |= KEYMOD_CTRL;
        if (alt != 0)
            modifiers |= KEYMOD_LEFT_ALT;
    }
    const BrowserKey press = translate_browser_key(name, code, modifiers);
    if (press.key != NO_KEY)
        deliver({HostInput::key, press.key, {}, shift_flags_of(shift, ctrl, alt, alt_graph)});
    return press.taken ? KEY_TAKEN : 0;
}

// The mouse over the picture's area, at (x, y) CSS pixels from its top
// left corner: action PAGE_MOVE, PAGE_PRESS, PAGE_RELEASE or PAGE_WHEEL,
// button as the browser numbers it, wheel in notches (negative up), and
// the modifier keys held.
// A press in the black bars is no click on the picture: it and its release
// are dropped. Everything else is clamped to the picture's edge, so a drag
// that leaves the picture goes on along its border and ends where released.
EMSCRIPTEN_KEEPALIVE void web_mouse(int action, int button, double x, double y, int wheel, int shift, int ctrl, int alt)
{
    const std::uint8_t flags = shift_flags_of(shift, ctrl, alt, 0);
    const PicturePoint point = point_in_picture(x, y);
    HostMouse mouse{MouseAction::move, MouseButton::none, static_cast<std::int16_t>(point.x),
                    static_cast<std::int16_t>(point.y), 0};
    switch (action) {
    case PAGE_MOVE: deliver_mouse(mouse, flags); return;
    case PAGE_WHEEL:
        if (wheel == 0)
            return;
        mouse.action = MouseAction::wheel;
        mouse.wheel = static_cast<std::int16_t>(wheel);
        deliver_mouse(mouse, flags);
        return;
    case PAGE_PRESS:
    case PAGE_RELEASE: break;
    default: return;
    }
    mouse.button = page_button(button);
    if (mouse.button == MouseButton::none)
        return;
    const auto bit = static_cast<std::uint8_t>(mouse.button);
    if (action == PAGE_PRESS) {
        if (!point.inside)
            return;
        host.pressed |= bit;
        mouse.action = MouseAction::press;
        deliver_mouse(mouse, flags);
        return;
    }
    if ((host.pressed & bit) == 0)
        return;
    host.pressed &= static_cast<std::uint8_t>(~bit);
    mouse.action = MouseAction::release;
    deliver_mouse(mouse, flags);
}

// The picture's area is css_w x css_h CSS pixels, ratio screen pixels each:
// the picture goes into the largest 4:3 box that fits, in whole screen pixels.
EMSCRIPTEN_KEEPALIVE void web_layout(int css_w, int css_h, double ratio)
{
    Area& a = host.area;
    a.css_w = css_w;
    a.css_h = css_h;
    a.device_w = static_cast<int>(std::lround(css_w * ratio));
    a.device_h = static_cast<int>(std::lround(css_h * ratio));
    const Letterbox box = letterbox(a.device_w, a.device_h);
    skyvane_place_picture(box.x, box.y, box.w, box.h);
}

}  // extern "C"
