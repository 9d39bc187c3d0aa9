// host_sdl_input.cpp -- the desktop's input turned into the machine's: keys
// as a PC keyboard BIOS gives them, text as typed, the mouse in picture
// pixels through the letterbox, and the window's close button.
#include <cstdint>
#include <deque>

#include "platform/host.h"
#include "platform/host_sdl.h"
#include "platform/key_translation.h"
#include "platform/sdl_keys.h"

namespace {

struct SdlInput {
    std::deque<HostEvent> pending;  // several characters of one text event, and the mouse
    bool swallow_text = false;      // the last key press was delivered whole
    bool closed = false;
    std::uint8_t pressed = 0;      // MouseButton bits whose press was delivered
    std::uint8_t shift_flags = 0;  // as of the last key event, which every event carries
};

SdlInput input;

// The shift state as the BIOS keeps it, from SDL's modifiers.
struct ShiftBit {
    Uint16 sdl;
    std::uint8_t flag;
};
constexpr ShiftBit SHIFT_BITS[] = {
    {KMOD_RSHIFT, SHIFT_FLAG_RIGHT_SHIFT},
    {KMOD_LSHIFT, SHIFT_FLAG_LEFT_SHIFT},
    {KMOD_CTRL, SHIFT_FLAG_CTRL},
    {KMOD_ALT, SHIFT_FLAG_ALT},
};

std::uint8_t shift_flags_of(Uint16 mod)
{
    std::uint8_t flags = 0;
    for (const ShiftBit& bit : SHIFT_BITS)
        if ((mod & bit.sdl) != 0)
            flags |= bit.flag;
    return flags;
}

void deliver_key(PcKey key) { input.pending.push_back({HostInput::key, key, {}, input.shift_flags}); }

void deliver_mouse(const HostMouse& mouse)
{
    // Motion the program has not yet taken only needs its last position.
    if (mouse.action == MouseAction::move && !input.pending.empty()) {
        HostEvent& last = input.pending.back();
        if (last.kind == HostInput::mouse && last.mouse.action == MouseAction::move &&
            last.shift_flags == input.shift_flags) {
            last.mouse = mouse;
            return;
        }
    }
    input.pending.push_back({HostInput::mouse, NO_KEY, mouse, input.shift_flags});
}

// SDL's modifier bits beside the translation's own.
struct ModifierBit {
    Uint16 sdl;
    unsigned ours;
};
constexpr ModifierBit MODIFIER_BITS[] = {
    {KMOD_SHIFT, KEYMOD_SHIFT},    {KMOD_CTRL, KEYMOD_CTRL},   {KMOD_LALT, KEYMOD_LEFT_ALT},
    {KMOD_RALT, KEYMOD_RIGHT_ALT}, {KMOD_MODE, KEYMOD_ALT_GR}, {KMOD_NUM, KEYMOD_NUM_LOCK},
};

unsigned key_modifiers(Uint16 mod)
{
    unsigned modifiers = 0;
    for (const ModifierBit& bit : MODIFIER_BITS)
        if ((mod & bit.sdl) != 0)
            modifiers |= bit.ours;
    return modifiers;
}

// Printable ASCII of a text event; the PC's code page has no way to say the rest.
void queue_text(const char* text)
{
    for (const char* p = text; *p != '\0'; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= FIRST_PRINTABLE && c <= LAST_PRINTABLE)
            deliver_key(ordinary_key(c));
    }
}

void take_key_down(const SDL_KeyboardEvent& event)
{
    const SDL_Keysym& key = event.keysym;
    if ((key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && (key.mod & KMOD_ALT) != 0) {
        if (event.repeat == 0)
            sdl_toggle_full_screen();
        input.swallow_text = true;
        return;
    }
    SDL_Event text;
    const bool text_follows = SDL_PeepEvents(&text, 1, SDL_PEEKEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) > 0;
    const KeyTranslation press = translate_key(desktop_key_from_sdl(key.sym), key_modifiers(key.mod), text_follows);
    input.swallow_text = press.handled;
    if (press.key != NO_KEY)
        deliver_key(press.key);
}

MouseButton mouse_button(Uint8 sdl_button)
{
    switch (sdl_button) {
    case SDL_BUTTON_LEFT: return MouseButton::left;
    case SDL_BUTTON_RIGHT: return MouseButton::right;
    case SDL_BUTTON_MIDDLE: return MouseButton::middle;
    default: return MouseButton::none;
    }
}

HostMouse mouse_at(MouseAction action, MouseButton button, const PicturePoint& point)
{
    return {action, button, static_cast<std::int16_t>(point.x), static_cast<std::int16_t>(point.y), 0};
}

// A press in the black bars is no click on the picture: it and its release
// are dropped. Everything else is clamped to the picture's edge, so a drag
// that leaves the picture goes on along its border and ends where released.
void take_mouse_button(const SDL_MouseButtonEvent& event)
{
    const MouseButton button = mouse_button(event.button);
    if (button == MouseButton::none)
        return;
    const auto bit = static_cast<std::uint8_t>(button);
    const PicturePoint point = sdl_picture_point(event.x, event.y);
    if (event.type == SDL_MOUSEBUTTONDOWN) {
        if (!point.inside)
            return;
        input.pressed |= bit;
        deliver_mouse(mouse_at(MouseAction::press, button, point));
        return;
    }
    if ((input.pressed & bit) == 0)
        return;
    input.pressed &= static_cast<std::uint8_t>(~bit);
    deliver_mouse(mouse_at(MouseAction::release, button, point));
}

void take_mouse_wheel(const SDL_MouseWheelEvent& event)
{
    // SDL counts a turn up (away from the user) as positive; the machine, negative.
    int notches = event.direction == SDL_MOUSEWHEEL_FLIPPED ? event.y : -event.y;
    if (notches == 0)
        return;
#if SDL_VERSION_ATLEAST(2, 26, 0)
    const int x = event.mouseX;
    const int y = event.mouseY;
#else
    int x = 0;
    int y = 0;
    SDL_GetMouseState(&x, &y);
#endif
    HostMouse wheel = mouse_at(MouseAction::wheel, MouseButton::none, sdl_picture_point(x, y));
    wheel.wheel = static_cast<std::int16_t>(notches);
    deliver_mouse(wheel);
}

// One desktop event: keys and the mouse go to the pending queue, a close
// latches closed.
void take_event(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT: input.closed = true; return;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: input.closed = true; return;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED: sdl_paint(); break;
        default: break;
        }
        return;
    case SDL_RENDER_TARGETS_RESET: sdl_paint(); return;
    case SDL_RENDER_DEVICE_RESET:
        if (!sdl_renew_textures()) {
            // Nothing left to paint with: the window goes as if closed.
            input.closed = true;
            return;
        }
        sdl_paint();
        return;
    case SDL_KEYDOWN:
        // The modifiers as of this key, its own included when it is one:
        // the events after it were made with them.
        input.shift_flags = shift_flags_of(event.key.keysym.mod);
        take_key_down(event.key);
        return;
    case SDL_KEYUP: input.shift_flags = shift_flags_of(event.key.keysym.mod); return;
    case SDL_TEXTINPUT:
        if (input.swallow_text) {
            input.swallow_text = false;
            return;
        }
        queue_text(event.text.text);
        return;
    case SDL_MOUSEMOTION:
        deliver_mouse(
            mouse_at(MouseAction::move, MouseButton::none, sdl_picture_point(event.motion.x, event.motion.y)));
        return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: take_mouse_button(event.button); return;
    case SDL_MOUSEWHEEL: take_mouse_wheel(event.wheel); return;
    default: return;
    }
}

}  // namespace

void sdl_input_start() { input = SdlInput{}; }

HostEvent host_wait_event()
{
    for (;;) {
        if (!input.pending.empty()) {
            const HostEvent event = input.pending.front();
            input.pending.pop_front();
            return event;
        }
        if (input.closed || !sdl_window_shown())
            return {HostInput::closed, NO_KEY, {}};
        SDL_Event event;
        if (SDL_WaitEvent(&event) == 0) {
            input.closed = true;
            continue;
        }
        take_event(event);
        // Whatever else is already there, so that a burst of motion is one move.
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
            take_event(event);
    }
}
