// host_sdl_window.cpp -- the machine's display in a desktop window: display
// memory shown through the DAC, scaled to the 4:3 shape of a VGA monitor, the
// window's title, and the clock. Input is host_sdl_input.cpp.
#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "platform/host_sdl.h"
#include "platform/vga.h"

namespace {

constexpr const char* DEFAULT_TITLE = "Skyvane level editor";
constexpr int SHOWN_W = 320;  // one unit of the 4:3 picture: 320 x 240
constexpr int SHOWN_H = 240;
constexpr int DEFAULT_SCALE = 3;
constexpr const char* NO_DISPLAY = "no display, it needs a graphical desktop";

struct SdlWindow {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::array<std::uint32_t, VGA_MEMORY_SIZE> picture{};  // display memory through the DAC
    std::string title = DEFAULT_TITLE;
    bool shown = false;  // mode 0x13: the window is on the desktop
    bool clock_started = false;
    Uint64 clock_start = 0;
    std::string failure;  // why the window could not be shown
};

SdlWindow host;

// Keeps the line that says why the window cannot be shown; always false.
bool no_window(const char* what)
{
    char line[512];
    std::snprintf(line, sizeof line, "Cannot open the Skyvane level editor's window: %s (%s).\n", what, SDL_GetError());
    host.failure = line;
    return false;
}

bool make_texture()
{
    host.texture =
        SDL_CreateTexture(host.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, VGA_WIDTH, VGA_HEIGHT);
    if (host.texture == nullptr)
        return no_window("no texture for the picture");
    SDL_SetTextureScaleMode(host.texture, SDL_ScaleModeNearest);
    return true;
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

bool is_invisible_driver(std::string_view name) { return name == "offscreen" || name == "dummy" || name == "evdev"; }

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

bool open_window()
{
    sdl_input_start();
    if (host.window != nullptr) {
        SDL_ShowWindow(host.window);
        host.shown = true;
        return true;
    }
    // Leave the desktop's compositor alone: this is an editor, not a game.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // A driver named in the environment still takes precedence over this list.
    const std::string drivers = usable_video_drivers();
    if (drivers.empty() && SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
        SDL_SetError("no DISPLAY or WAYLAND_DISPLAY");
        return no_window(NO_DISPLAY);
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return no_window(NO_DISPLAY);
    if (is_invisible_driver(SDL_GetCurrentVideoDriver())) {
        SDL_SetError("video driver %s shows nothing", SDL_GetCurrentVideoDriver());
        return no_window(NO_DISPLAY);
    }
    const int scale = default_scale();
    host.window = SDL_CreateWindow(host.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, SHOWN_W * scale,
                                   SHOWN_H * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (host.window == nullptr)
        return no_window("no window");
    SDL_SetWindowMinimumSize(host.window, SHOWN_W, SHOWN_H);
    host.renderer = SDL_CreateRenderer(host.window, -1, 0);
    if (host.renderer == nullptr)
        return no_window("no renderer");
    if (!make_texture())
        return false;
    SDL_StartTextInput();
    SDL_ShowCursor(SDL_ENABLE);  // the desktop's own pointer, over the picture too
    host.shown = true;
    return true;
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

}  // namespace

SDL_Window* sdl_window() { return host.window; }

bool sdl_window_shown() { return host.shown; }

void sdl_paint()
{
    if (!host.shown)
        return;
    vga_picture_argb(host.picture.data());
    SDL_UpdateTexture(host.texture, nullptr, host.picture.data(), VGA_WIDTH * 4);
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(host.renderer, &w, &h);
    const Letterbox box = letterbox(w, h);
    const SDL_Rect dest{box.x, box.y, box.w, box.h};
    SDL_SetRenderDrawColor(host.renderer, 0, 0, 0, 255);
    SDL_RenderClear(host.renderer);
    SDL_RenderCopy(host.renderer, host.texture, nullptr, &dest);
    SDL_RenderPresent(host.renderer);
}

bool sdl_renew_textures()
{
    SDL_DestroyTexture(host.texture);
    return make_texture();
}

void sdl_toggle_full_screen()
{
    const bool full = (SDL_GetWindowFlags(host.window) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(host.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    sdl_paint();
}

PicturePoint sdl_picture_point(int x, int y)
{
    int window_w = 0;
    int window_h = 0;
    int output_w = 0;
    int output_h = 0;
    SDL_GetWindowSize(host.window, &window_w, &window_h);
    SDL_GetRendererOutputSize(host.renderer, &output_w, &output_h);
    return window_point(x, y, window_w, window_h, output_w, output_h);
}

bool host_video_mode(int mode)
{
    if (mode == 0x13) {
        if (!open_window())
            return false;
        sdl_paint();
    } else {
        close_window();
    }
    return true;
}

std::string host_video_failure() { return host.failure; }

void host_present() { sdl_paint(); }

void host_set_title(const char* title)
{
    host.title = title;
    if (host.window != nullptr)
        SDL_SetWindowTitle(host.window, host.title.c_str());
}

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
