// The machine's input: the mouse driver, the one wait for a key or the mouse,
// key reads that let the mouse pass, and the window title the headless host
// records.
#include <gtest/gtest.h>
#include <vector>

#include "platform/bios.h"
#include "platform/host_headless.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"

namespace {

class Input : public ::testing::Test {
protected:
    void SetUp() override { headless_reset(); }
};

constexpr MouseButton LEFT = MouseButton::left;
constexpr MouseButton RIGHT = MouseButton::right;
constexpr MouseButton NONE = MouseButton::none;
constexpr std::uint8_t LEFT_BIT = 1;
constexpr std::uint8_t RIGHT_BIT = 2;

HostMouse mouse(MouseAction action, MouseButton button, int x, int y, int wheel = 0)
{
    return {action, button, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
            static_cast<std::int16_t>(wheel)};
}

// What the program sees of one mouse event, in a form that compares whole.
struct Seen {
    MouseAction action;
    MouseButton button;
    int x, y, wheel;
    std::uint8_t buttons;
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& s)
{
    return out << "action " << int(s.action) << " button " << int(s.button) << " at " << s.x << "," << s.y << " wheel "
               << s.wheel << " buttons " << int(s.buttons);
}

Seen next_mouse_event()
{
    MouseEvent e{};
    EXPECT_TRUE(mouse_next_event(e));
    return {e.action, e.button, e.x, e.y, e.wheel, e.buttons};
}

TEST_F(Input, ResetFindsAThreeButtonMouseMidScreen)
{
    headless_push_mouse(mouse(MouseAction::press, LEFT, 3, 4));
    ASSERT_EQ(wait_key_or_mouse(), InputReady::mouse);
    const MouseReset reset = mouse_reset();
    EXPECT_TRUE(reset.present);
    EXPECT_EQ(reset.buttons, 3);
    const MouseState state = mouse_state();
    EXPECT_EQ(state.x, 160);
    EXPECT_EQ(state.y, 100);
    EXPECT_EQ(state.buttons, 0);
    EXPECT_FALSE(mouse_event_waiting());
}

TEST_F(Input, WaitGivesKeysAndMouseEventsInTheOrderTheyCame)
{
    headless_push_key('a');
    headless_push_mouse(mouse(MouseAction::press, LEFT, 10, 20));
    headless_push_mouse(mouse(MouseAction::move, NONE, 30, 40));
    headless_push_mouse(mouse(MouseAction::press, RIGHT, 31, 41));
    headless_push_mouse(mouse(MouseAction::release, LEFT, 32, 42));
    headless_push_mouse(mouse(MouseAction::wheel, NONE, 32, 42, -2));
    headless_push_extended(0x4D);
    headless_push_key('b');
    EXPECT_EQ(headless_keys_left(), 8u);

    ASSERT_EQ(wait_key_or_mouse(), InputReady::key);
    EXPECT_EQ(wait_key_or_mouse(), InputReady::key);  // told again until read
    EXPECT_EQ(kbd_getch(), 'a');
    const std::vector<Seen> expected = {
        {MouseAction::press, LEFT, 10, 20, 0, LEFT_BIT},
        {MouseAction::move, NONE, 30, 40, 0, LEFT_BIT},
        {MouseAction::press, RIGHT, 31, 41, 0, LEFT_BIT | RIGHT_BIT},
        {MouseAction::release, LEFT, 32, 42, 0, RIGHT_BIT},
        {MouseAction::wheel, NONE, 32, 42, -2, RIGHT_BIT},
    };
    for (const Seen& want : expected) {
        ASSERT_EQ(wait_key_or_mouse(), InputReady::mouse);
        EXPECT_EQ(next_mouse_event(), want);
        EXPECT_FALSE(mouse_event_waiting());
    }
    EXPECT_EQ(mouse_state().buttons, RIGHT_BIT);
    // Both halves of an extended key are there after one wait.
    ASSERT_EQ(wait_key_or_mouse(), InputReady::key);
    EXPECT_EQ(kbd_getch(), 0);
    ASSERT_EQ(wait_key_or_mouse(), InputReady::key);
    EXPECT_EQ(kbd_getch(), 0x4D);
    ASSERT_EQ(wait_key_or_mouse(), InputReady::key);
    EXPECT_EQ(kbd_getch(), 'b');
    EXPECT_EQ(wait_key_or_mouse(), InputReady::closed);
    EXPECT_EQ(wait_key_or_mouse(), InputReady::closed);
    EXPECT_EQ(kbd_getch(), KBD_CLOSED);
}

TEST_F(Input, KeyReadsLetTheMousePassWithoutQueueingIt)
{
    // A prompt reads keys only: the click made meanwhile moves the pointer
    // and the buttons, and is gone afterwards.
    headless_push_mouse(mouse(MouseAction::press, LEFT, 5, 6));
    headless_push_mouse(mouse(MouseAction::move, NONE, 7, 8));
    headless_push_key('x');
    headless_push_mouse(mouse(MouseAction::release, LEFT, 9, 10));
    EXPECT_EQ(kbd_getch(), 'x');
    EXPECT_FALSE(mouse_event_waiting());
    MouseState state = mouse_state();
    EXPECT_EQ(state.x, 7);
    EXPECT_EQ(state.y, 8);
    EXPECT_EQ(state.buttons, LEFT_BIT);

    // A key read at the end passes the rest and says closed.
    EXPECT_EQ(kbd_getch(), KBD_CLOSED);
    state = mouse_state();
    EXPECT_EQ(state.x, 9);
    EXPECT_EQ(state.buttons, 0);
    EXPECT_FALSE(mouse_event_waiting());
}

TEST_F(Input, MouseEventsQueuedBeforeAKeyReadStayQueued)
{
    headless_push_mouse(mouse(MouseAction::press, LEFT, 1, 2));
    headless_push_key('k');
    ASSERT_EQ(wait_key_or_mouse(), InputReady::mouse);
    EXPECT_EQ(kbd_getch(), 'k');
    ASSERT_TRUE(mouse_event_waiting());
    EXPECT_EQ(next_mouse_event(), (Seen{MouseAction::press, LEFT, 1, 2, 0, LEFT_BIT}));
}

TEST_F(Input, DriverClampsPositionsAndDropsTheOldestWhenFull)
{
    mouse_take(mouse(MouseAction::move, NONE, 400, -5), true);
    EXPECT_EQ(next_mouse_event(), (Seen{MouseAction::move, NONE, 319, 0, 0, 0}));
    mouse_take(mouse(MouseAction::move, NONE, -1, 250), false);
    EXPECT_EQ(mouse_state().x, 0);
    EXPECT_EQ(mouse_state().y, 199);
    EXPECT_FALSE(mouse_event_waiting());

    const int extra = 5;
    for (int i = 0; i < static_cast<int>(MOUSE_QUEUE_SIZE) + extra; ++i)
        mouse_take(mouse(MouseAction::move, NONE, i, 0), true);
    for (int i = extra; i < static_cast<int>(MOUSE_QUEUE_SIZE) + extra; ++i)
        EXPECT_EQ(next_mouse_event().x, i);
    EXPECT_FALSE(mouse_event_waiting());

    // A release of a button that is not down changes nothing; the wheel
    // carries its notches only, button events none.
    mouse_take(mouse(MouseAction::release, RIGHT, 0, 0), true);
    EXPECT_EQ(next_mouse_event(), (Seen{MouseAction::release, RIGHT, 0, 0, 0, 0}));
    mouse_take(mouse(MouseAction::press, LEFT, 0, 0, 7), true);
    EXPECT_EQ(next_mouse_event(), (Seen{MouseAction::press, LEFT, 0, 0, 0, LEFT_BIT}));
}

std::uint8_t shift_state() { return static_cast<std::uint8_t>(bios_keyboard(BIOS_READ_SHIFT_FLAGS) & 0xFF); }

// The BIOS reports the shift state of the input the program took last, also
// when later input with other keys held already waits behind it.
TEST_F(Input, TheShiftStateGoesWithTheInputTheProgramTakes)
{
    constexpr std::uint8_t SHIFT = SHIFT_FLAG_LEFT_SHIFT;
    constexpr std::uint8_t CTRL = SHIFT_FLAG_CTRL;
    EXPECT_EQ(bios_keyboard(BIOS_READ_SHIFT_FLAGS), BIOS_READ_SHIFT_FLAGS);  // nothing held at the start
    EXPECT_EQ(bios_keyboard(0x1234), 0x1234);                                // other functions: AX as it was
    headless_push_event({HostInput::key, extended_key(SCAN_RIGHT), {}, SHIFT});
    headless_push_event({HostInput::mouse, NO_KEY, mouse(MouseAction::press, LEFT, 5, 6), CTRL});
    headless_push_event({HostInput::key, ordinary_key(22), {}, SHIFT | CTRL});
    headless_push_key('a');

    ASSERT_EQ(wait_key_or_mouse(), InputReady::key);
    EXPECT_EQ(shift_state(), 0);  // found, not yet taken
    EXPECT_EQ(kbd_getch(), 0);
    EXPECT_EQ(shift_state(), SHIFT);
    EXPECT_EQ(kbd_getch(), SCAN_RIGHT);
    ASSERT_EQ(wait_key_or_mouse(), InputReady::mouse);
    ASSERT_EQ(wait_key_or_mouse(), InputReady::mouse);  // the key behind it stays with the host
    EXPECT_EQ(shift_state(), SHIFT);
    next_mouse_event();
    EXPECT_EQ(shift_state(), CTRL);
    EXPECT_EQ(kbd_getch(), 22);
    EXPECT_EQ(shift_state(), SHIFT | CTRL);
    EXPECT_EQ(kbd_getch(), 'a');
    EXPECT_EQ(shift_state(), 0);

    headless_push_event({HostInput::key, ordinary_key('b'), {}, CTRL});
    EXPECT_EQ(kbd_getch(), 'b');
    headless_reset();
    EXPECT_EQ(shift_state(), 0);
}

TEST_F(Input, ResetForgetsAKeyAWaitFoundAndTheMouse)
{
    headless_push_mouse(mouse(MouseAction::press, LEFT, 1, 1));
    headless_push_key('q');
    ASSERT_EQ(wait_key_or_mouse(), InputReady::mouse);
    next_mouse_event();
    ASSERT_EQ(wait_key_or_mouse(), InputReady::key);
    ASSERT_EQ(mouse_state().buttons, LEFT_BIT);
    headless_reset();
    headless_push_key('r');
    EXPECT_EQ(kbd_getch(), 'r');
    EXPECT_EQ(mouse_state().buttons, 0);
    EXPECT_EQ(headless_keys_left(), 0u);
}

TEST_F(Input, HeadlessHostRecordsTheTitle)
{
    EXPECT_EQ(headless_title(), "");
    host_set_title("*CASTLE - Skyvane level editor");
    EXPECT_EQ(headless_title(), "*CASTLE - Skyvane level editor");
    std::string changing = "first";
    host_set_title(changing.c_str());
    changing = "second";
    EXPECT_EQ(headless_title(), "first");  // copied
    headless_reset();
    EXPECT_EQ(headless_title(), "");
}

}  // namespace
