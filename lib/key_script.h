// key_script.h -- the key scripts of the headless runner and the editor tests.
//
// A script is tokens separated by white space; "#" starts a comment to the end
// of the line. Each token is one of:
//   "text"       every character typed as it stands (\" and \\ inside quotes)
//   x            a single character: that key (a d s w + - 7 ...)
//   Esc Escape Enter Backspace Tab Space     ordinary keys 27, 27, 13, 8, 9, 32
//   F1..F12 Home End PgUp PgDn Up Down Left Right Ins Del
//                extended keys (0, then their PC scan code)
//   any other name of NAMED_PC_KEYS (platform/pc_keys.h): Shift+F1, Ctrl+Left, Alt+3 ...
//   Ctrl+x       Ctrl with a typing key: Ctrl+Z is code 26, Ctrl+[ is 27
//   Alt+x        Alt with a typing key: Alt+B is the extended key 0x30
//   Shift+K      Shift with a key whose code Shift leaves alone: the cursor
//                keys (Shift+Right, Shift+PgUp, Shift+Del ...) and the Ctrl
//                chords (Shift+Ctrl+V, also written Ctrl+Shift+V)
// A key named with Shift, Ctrl or Alt comes with those keys held in the
// shift state (platform/bios.h): Ctrl+Left holds Ctrl, Shift+F1 Shift.
//   0xNN         the ordinary key of character code NN
//   ext:0xNN     the extended key of scan code NN
// and mouse actions, at pixels of the 320 x 200 picture (x 0..319, y 0..199):
//   click:X,Y  rclick:X,Y  mclick:X,Y      press and release the left, right,
//                                          middle button at X,Y
//   drag:X1,Y1,X2,Y2[,STEPS]               left button pressed at X1,Y1, moved
//   rdrag:...  mdrag:...                   to X2,Y2 in STEPS even moves (1 when
//                                          left out), released there
//   move:X,Y     the pointer moved to X,Y, no button down
//   wheel:N      the wheel turned N notches (negative up) where the pointer is
//                (mid-picture until a mouse token moved it)
//   Shift+drag:...  Ctrl+click:...  Ctrl+Shift+click:...
//                any of them with Shift, Ctrl or Alt held all through it
// Any token but a quoted text may end in *N to repeat it N times (Right*15).
// Names are matched without regard to case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

constexpr int MAX_DRAG_STEPS = 1000;
constexpr int MAX_WHEEL_NOTCHES = 1000;

// The input of a script, in order; false with a message naming the bad token.
bool parse_key_script(std::string_view script, std::vector<HostEvent>& events, std::string& error);

// Queues the input on the headless host.
void push_script_keys(const std::vector<HostEvent>& events);
