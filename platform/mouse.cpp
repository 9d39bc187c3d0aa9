// mouse.cpp -- the mouse driver's state and event queue.
#include "platform/mouse.h"

#include <algorithm>
#include <deque>

#include "platform/bios.h"

namespace {

// The one driver instance, all of whose fields mouse_reset() replaces at once, so the position,
// the buttons and the queue start over together.
struct MouseDriver {
    int x = MOUSE_START_X;
    int y = MOUSE_START_Y;
    std::uint8_t buttons = 0;
    // A queued event carries the shift flags held when it happened, so that taking it can hand
    // them to the BIOS later.
    struct Queued {
        MouseEvent event;
        std::uint8_t shift_flags;
    };
    std::deque<Queued> queue;
};

MouseDriver driver;

}  // namespace

MouseReset mouse_reset()
{
    driver = MouseDriver{};
    return {true, MOUSE_BUTTONS};
}

MouseState mouse_state() { return {driver.x, driver.y, driver.buttons}; }

bool mouse_next_event(MouseEvent& event)
{
    if (driver.queue.empty())
        return false;
    event = driver.queue.front().event;
    // The flags are handed over before the pop, while front() still names the event being taken.
    bios_take_shift_flags(driver.queue.front().shift_flags);
    driver.queue.pop_front();
    return true;
}

bool mouse_event_waiting() { return !driver.queue.empty(); }

void mouse_take(const HostMouse& mouse, bool queued, std::uint8_t shift_flags)
{
    // The host position is clamped to the screen: x = -5 gives 0 and x = 400 gives 319.
    driver.x = std::clamp<int>(mouse.x, 0, MOUSE_MAX_X);
    driver.y = std::clamp<int>(mouse.y, 0, MOUSE_MAX_Y);
    // A press sets this button's bit and a release clears it; any other action leaves the buttons
    // as they were.
    const auto bit = static_cast<std::uint8_t>(mouse.button);
    if (mouse.action == MouseAction::press)
        driver.buttons |= bit;
    else if (mouse.action == MouseAction::release)
        driver.buttons &= static_cast<std::uint8_t>(~bit);
    if (!queued)
        return;
    // With 32 events waiting, the oldest is dropped so the newest always fits.
    if (driver.queue.size() == MOUSE_QUEUE_SIZE)
        driver.queue.pop_front();
    // The stored buttons already include this event's press or release; wheel is 0 for every
    // action but wheel.
    driver.queue.push_back({{mouse.action, mouse.button, driver.x, driver.y,
                             mouse.action == MouseAction::wheel ? mouse.wheel : 0, driver.buttons},
                            shift_flags});
}
