// host_sdl.cpp -- the machine in a desktop window: display memory shown through
// the DAC, scaled to the 4:3 shape of a VGA monitor, and the desktop's keys
// turned into the codes a PC keyboard BIOS gives.
#include "platform/host.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <string_view>

#include "platform/vga.h"

namespace {

constexpr const char* WINDOW_TITLE = "Skyvane level editor";
// The 320 x 200 picture filled a 4:3 monitor, so its pixels were taller than wide.
constexpr int ASPECT_W = 4;
constexpr int ASPECT_H = 3;
constexpr int SHOWN_W = 320;   // one unit of the 4:3 picture: 320 x 240
constexpr int SHOWN_H = 240;
constexpr int DEFAULT_SCALE = 3;
constexpr const char* NO_DISPLAY = "no display, it needs a graphical desktop";

// A key as the PC BIOS hands it over: ascii, or 0 and a scan code. {0, 0} is
// a key the PC gives nothing for.
struct PcCode {
    std::uint8_t ascii;
    std::uint8_t scan;
};
constexpr PcCode NONE{0, 0};
constexpr PcCode ext(std::uint8_t scan) { return {0, scan}; }
constexpr PcCode chr(std::uint8_t ascii) { return {ascii, 0}; }
constexpr bool is_none(PcCode c) { return c.ascii == 0 && c.scan == 0; }

// Keys that produce no text: what they give alone and with Shift, Ctrl, Alt.
struct SpecialKey {
    SDL_Keycode sym;
    PcCode plain, shift, ctrl, alt;
    bool keypad;   // a keypad digit key: navigation only when Num Lock is off
};

// clang-format off
constexpr std::array<SpecialKey, 38> SPECIAL_KEYS{{
    {SDLK_RETURN,    chr(13),   chr(13),   chr(10),   ext(0x1C), false},
    {SDLK_KP_ENTER,  chr(13),   chr(13),   chr(10),   ext(0xA6), false},
    {SDLK_BACKSPACE, chr(8),    chr(8),    chr(127),  ext(0x0E), false},
    {SDLK_TAB,       chr(9),    ext(0x0F), ext(0x94), ext(0xA5), false},
    {SDLK_ESCAPE,    chr(27),   chr(27),   chr(27),   ext(0x01), false},
    {SDLK_F1,        ext(0x3B), ext(0x54), ext(0x5E), ext(0x68), false},
    {SDLK_F2,        ext(0x3C), ext(0x55), ext(0x5F), ext(0x69), false},
    {SDLK_F3,        ext(0x3D), ext(0x56), ext(0x60), ext(0x6A), false},
    {SDLK_F4,        ext(0x3E), ext(0x57), ext(0x61), ext(0x6B), false},
    {SDLK_F5,        ext(0x3F), ext(0x58), ext(0x62), ext(0x6C), false},
    {SDLK_F6,        ext(0x40), ext(0x59), ext(0x63), ext(0x6D), false},
    {SDLK_F7,        ext(0x41), ext(0x5A), ext(0x64), ext(0x6E), false},
    {SDLK_F8,        ext(0x42), ext(0x5B), ext(0x65), ext(0x6F), false},
    {SDLK_F9,        ext(0x43), ext(0x5C), ext(0x66), ext(0x70), false},
    {SDLK_F10,       ext(0x44), ext(0x5D), ext(0x67), ext(0x71), false},
    {SDLK_F11,       ext(0x85), ext(0x87), ext(0x89), ext(0x8B), false},
    {SDLK_F12,       ext(0x86), ext(0x88), ext(0x8A), ext(0x8C), false},
    {SDLK_HOME,      ext(0x47), ext(0x47), ext(0x77), ext(0x97), false},
    {SDLK_UP,        ext(0x48), ext(0x48), ext(0x8D), ext(0x98), false},
    {SDLK_PAGEUP,    ext(0x49), ext(0x49), ext(0x84), ext(0x99), false},
    {SDLK_LEFT,      ext(0x4B), ext(0x4B), ext(0x73), ext(0x9B), false},
    {SDLK_RIGHT,     ext(0x4D), ext(0x4D), ext(0x74), ext(0x9D), false},
    {SDLK_END,       ext(0x4F), ext(0x4F), ext(0x75), ext(0x9F), false},
    {SDLK_DOWN,      ext(0x50), ext(0x50), ext(0x91), ext(0xA0), false},
    {SDLK_PAGEDOWN,  ext(0x51), ext(0x51), ext(0x76), ext(0xA1), false},
    {SDLK_INSERT,    ext(0x52), ext(0x52), ext(0x92), ext(0xA2), false},
    {SDLK_DELETE,    ext(0x53), ext(0x53), ext(0x93), ext(0xA3), false},
    {SDLK_KP_7,      ext(0x47), ext(0x47), ext(0x77), NONE,      true},
    {SDLK_KP_8,      ext(0x48), ext(0x48), ext(0x8D), NONE,      true},
    {SDLK_KP_9,      ext(0x49), ext(0x49), ext(0x84), NONE,      true},
    {SDLK_KP_4,      ext(0x4B), ext(0x4B), ext(0x73), NONE,      true},
    {SDLK_KP_5,      NONE,      NONE,      ext(0x8F), NONE,      true},
    {SDLK_KP_6,      ext(0x4D), ext(0x4D), ext(0x74), NONE,      true},
    {SDLK_KP_1,      ext(0x4F), ext(0x4F), ext(0x75), NONE,      true},
    {SDLK_KP_2,      ext(0x50), ext(0x50), ext(0x91), NONE,      true},
    {SDLK_KP_3,      ext(0x51), ext(0x51), ext(0x76), NONE,      true},
    {SDLK_KP_0,      ext(0x52), ext(0x52), ext(0x92), NONE,      true},
    {SDLK_KP_PERIOD, ext(0x53), ext(0x53), ext(0x93), NONE,      true},
}};
// clang-format on

// Scan codes of the typing keys (US positions), for Alt chords.
struct TypingKey {
    char key;
    std::uint8_t scan;
};
// clang-format off
constexpr std::array<TypingKey, 47> TYPING_KEYS{{
    {'1', 0x02}, {'2', 0x03}, {'3', 0x04}, {'4', 0x05}, {'5', 0x06}, {'6', 0x07},
    {'7', 0x08}, {'8', 0x09}, {'9', 0x0A}, {'0', 0x0B}, {'-', 0x0C}, {'=', 0x0D},
    {'q', 0x10}, {'w', 0x11}, {'e', 0x12}, {'r', 0x13}, {'t', 0x14}, {'y', 0x15},
    {'u', 0x16}, {'i', 0x17}, {'o', 0x18}, {'p', 0x19}, {'[', 0x1A}, {']', 0x1B},
    {'a', 0x1E}, {'s', 0x1F}, {'d', 0x20}, {'f', 0x21}, {'g', 0x22}, {'h', 0x23},
    {'j', 0x24}, {'k', 0x25}, {'l', 0x26}, {';', 0x27}, {'\'', 0x28}, {'`', 0x29},
    {'\\', 0x2B}, {'z', 0x2C}, {'x', 0x2D}, {'c', 0x2E}, {'v', 0x2F}, {'b', 0x30},
    {'n', 0x31}, {'m', 0x32}, {',', 0x33}, {'.', 0x34}, {'/', 0x35},
}};
// clang-format on

// Ctrl with a typing key: the control characters, and Ctrl+2 as NUL's extended code.
PcCode ctrl_typing_key(SDL_Keycode sym)
{
    if (sym >= 'a' && sym <= 'z')
        return chr(static_cast<std::uint8_t>(sym - 'a' + 1));
    switch (sym) {
    case '[': return chr(27);
    case '\\': return chr(28);
    case ']': return chr(29);
    case '6': return chr(30);
    case '-': return chr(31);
    case '2': return ext(0x03);
    case ' ': return chr(' ');
    default: return NONE;
    }
}

// Alt with a typing key: the key's scan code; the top row has codes of its own.
PcCode alt_typing_key(SDL_Keycode sym)
{
    if (sym == ' ')
        return chr(' ');
    const auto it = std::find_if(TYPING_KEYS.begin(), TYPING_KEYS.end(),
                                 [sym](const TypingKey& k) { return k.key == sym; });
    if (it == TYPING_KEYS.end())
        return NONE;
    if (it->scan <= 0x0D)   // 1..0, -, =
        return ext(static_cast<std::uint8_t>(it->scan - 0x02 + 0x78));
    return ext(it->scan);
}

// What a key press gives, apart from text. handled is set when the press is the
// whole key (its text, if the desktop sends any, must not be delivered too);
// a typing key without Ctrl or Alt is left to the text that follows it.
struct KeyPress {
    PcCode code;
    bool handled;
};

// text_follows: the desktop sent text for this very press (it is queued behind it).
KeyPress map_key(SDL_Keycode sym, Uint16 mod, bool text_follows)
{
    const bool alt = (mod & KMOD_LALT) != 0 || ((mod & KMOD_RALT) != 0 && (mod & KMOD_CTRL) == 0);
    const bool alt_gr = (mod & (KMOD_RALT | KMOD_MODE)) != 0 && !alt;
    const bool ctrl = (mod & KMOD_CTRL) != 0 && !alt_gr;
    const bool shift = (mod & KMOD_SHIFT) != 0;

    const auto it = std::find_if(SPECIAL_KEYS.begin(), SPECIAL_KEYS.end(),
                                 [sym](const SpecialKey& k) { return k.sym == sym; });
    if (it != SPECIAL_KEYS.end()) {
        if (it->keypad && !ctrl && !alt) {
            // Num Lock on (or Shift with it off) makes the keypad type digits.
            // The desktop knows the lock best: a digit it typed is the answer.
            const bool num_lock = (mod & KMOD_NUM) != 0;
            if (text_follows || num_lock != shift)
                return {NONE, false};
            return {it->plain, true};
        }
        if (alt)
            return {it->alt, true};
        if (ctrl)
            return {it->ctrl, true};
        return {shift ? it->shift : it->plain, true};
    }
    // Typing keys have their (unshifted) character as key code.
    const bool typing = sym >= ' ' && (sym & SDLK_SCANCODE_MASK) == 0;
    if (!typing)
        return {NONE, false};
    if (alt)
        return {alt_typing_key(sym), true};
    if (ctrl)
        return {ctrl_typing_key(sym), true};
    return {NONE, false};
}

struct SdlHost {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::array<std::uint32_t, VGA_MEMORY_SIZE> picture{};   // display memory through the DAC
    std::deque<HostKey> pending;   // several characters of one text event
    bool swallow_text = false;     // the last key press was delivered whole
    bool shown = false;            // mode 0x13: the window is on the desktop
    bool closed = false;
    bool clock_started = false;
    Uint64 clock_start = 0;
};

SdlHost host;

[[noreturn]] void no_window(const char* what)
{
    std::printf("Cannot open the Skyvane level editor's window: %s (%s).\n", what, SDL_GetError());
    std::fflush(stdout);
    std::exit(1);
}

void make_texture()
{
    host.texture = SDL_CreateTexture(host.renderer, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, VGA_WIDTH, VGA_HEIGHT);
    if (host.texture == nullptr)
        no_window("no texture for the picture");
    SDL_SetTextureScaleMode(host.texture, SDL_ScaleModeNearest);
}

// The largest whole multiple of 320 x 240 that fits the desktop, at most three.
int default_scale()
{
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
        return DEFAULT_SCALE;
    int scale = DEFAULT_SCALE;
    while (scale > 1 && (SHOWN_W * scale > usable.w || SHOWN_H * scale > usable.h))
        --scale;
    return scale;
}

bool is_invisible_driver(std::string_view name)
{
    return name == "offscreen" || name == "dummy" || name == "evdev";
}

// Only desktops that can show a window and send keys: SDL would otherwise fall
// back to its offscreen driver and the editor would wait for keys forever.
// The console driver is left out too, so that a machine without a desktop
// says so instead of taking over its screen.
std::string usable_video_drivers()
{
    std::string list;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string_view name = SDL_GetVideoDriver(i);
        if (is_invisible_driver(name) || name == "KMSDRM")
            continue;
        if (name == "x11" && SDL_getenv("DISPLAY") == nullptr)
            continue;
        if (name == "wayland" && SDL_getenv("WAYLAND_DISPLAY") == nullptr)
            continue;
        if (!list.empty())
            list += ',';
        list += name;
    }
    return list;
}

void open_window()
{
    host.pending.clear();
    host.swallow_text = false;
    host.closed = false;
    if (host.window != nullptr) {
        SDL_ShowWindow(host.window);
        host.shown = true;
        return;
    }
    // Leave the desktop's compositor alone: this is an editor, not a game.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // A driver named in the environment still takes precedence over this list.
    const std::string drivers = usable_video_drivers();
    if (drivers.empty() && SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
        SDL_SetError("no DISPLAY or WAYLAND_DISPLAY");
        no_window(NO_DISPLAY);
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        no_window(NO_DISPLAY);
    if (is_invisible_driver(SDL_GetCurrentVideoDriver())) {
        SDL_SetError("video driver %s shows nothing", SDL_GetCurrentVideoDriver());
        no_window(NO_DISPLAY);
    }
    const int scale = default_scale();
    host.window = SDL_CreateWindow(WINDOW_TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   SHOWN_W * scale, SHOWN_H * scale,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (host.window == nullptr)
        no_window("no window");
    SDL_SetWindowMinimumSize(host.window, SHOWN_W, SHOWN_H);
    host.renderer = SDL_CreateRenderer(host.window, -1, 0);
    if (host.renderer == nullptr)
        no_window("no renderer");
    make_texture();
    SDL_StartTextInput();
    host.shown = true;
}

// The window is only hidden, and goes with the process: SDL wakes its own
// event wait with a message to the window over a second connection, and if
// the window were destroyed before the server delivered it, Xlib would end
// the program over the error.
void close_window()
{
    if (!host.shown)
        return;
    SDL_HideWindow(host.window);
    host.shown = false;
}

// Where the picture goes in an output of w x h pixels: as large as fits at 4:3, centred.
SDL_Rect picture_rect(int w, int h)
{
    SDL_Rect r;
    if (w * ASPECT_H >= h * ASPECT_W) {
        r.h = h;
        r.w = h * ASPECT_W / ASPECT_H;
    } else {
        r.w = w;
        r.h = w * ASPECT_H / ASPECT_W;
    }
    r.x = (w - r.w) / 2;
    r.y = (h - r.h) / 2;
    return r;
}

void paint()
{
    if (!host.shown)
        return;
    vga_picture_argb(host.picture.data());
    SDL_UpdateTexture(host.texture, nullptr, host.picture.data(), VGA_WIDTH * 4);
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(host.renderer, &w, &h);
    const SDL_Rect dest = picture_rect(w, h);
    SDL_SetRenderDrawColor(host.renderer, 0, 0, 0, 255);
    SDL_RenderClear(host.renderer);
    SDL_RenderCopy(host.renderer, host.texture, nullptr, &dest);
    SDL_RenderPresent(host.renderer);
}

void toggle_full_screen()
{
    const bool full = (SDL_GetWindowFlags(host.window) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(host.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    paint();
}

// Printable ASCII of a text event; the PC's code page has no way to say the rest.
void queue_text(const char* text)
{
    for (const char* p = text; *p != '\0'; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c < 0x7F)
            host.pending.push_back({c, 0, false});
    }
}

// One desktop event: keys go to the pending queue, a close latches closed.
void take_event(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:
        host.closed = true;
        return;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            host.closed = true;
            return;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
            paint();
            break;
        default:
            break;
        }
        return;
    case SDL_RENDER_TARGETS_RESET:
        paint();
        return;
    case SDL_RENDER_DEVICE_RESET:
        // Textures are gone with the device.
        SDL_DestroyTexture(host.texture);
        make_texture();
        paint();
        return;
    case SDL_KEYDOWN: {
        const SDL_Keysym& key = event.key.keysym;
        if ((key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && (key.mod & KMOD_ALT) != 0) {
            if (event.key.repeat == 0)
                toggle_full_screen();
            host.swallow_text = true;
            return;
        }
        SDL_Event text;
        const bool text_follows = SDL_PeepEvents(&text, 1, SDL_PEEKEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) > 0;
        const KeyPress press = map_key(key.sym, key.mod, text_follows);
        host.swallow_text = press.handled;
        if (is_none(press.code))
            return;
        host.pending.push_back({press.code.ascii, press.code.scan, false});
        return;
    }
    case SDL_TEXTINPUT:
        if (host.swallow_text) {
            host.swallow_text = false;
            return;
        }
        queue_text(event.text.text);
        return;
    default:
        return;
    }
}

}  // namespace

void host_video_mode(int mode)
{
    if (mode == 0x13) {
        open_window();
        paint();
    } else {
        close_window();
    }
}

void host_present() { paint(); }

std::uint64_t host_clock_us()
{
    const Uint64 now = SDL_GetPerformanceCounter();
    if (!host.clock_started) {
        host.clock_started = true;
        host.clock_start = now;
    }
    const Uint64 ticks = now - host.clock_start;
    const Uint64 freq = SDL_GetPerformanceFrequency();
    return ticks / freq * 1'000'000 + ticks % freq * 1'000'000 / freq;
}

HostKey host_wait_key()
{
    for (;;) {
        if (!host.pending.empty()) {
            const HostKey key = host.pending.front();
            host.pending.pop_front();
            return key;
        }
        if (host.closed || !host.shown)
            return {0, 0, true};
        SDL_Event event;
        if (SDL_WaitEvent(&event) == 0) {
            host.closed = true;
            continue;
        }
        take_event(event);
    }
}
