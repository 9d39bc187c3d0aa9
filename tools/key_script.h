// key_script.h -- the key scripts of the headless runner and the editor tests.
//
// A script is tokens separated by white space; "#" starts a comment to the end
// of the line. Each token is one of:
//   "text"       every character typed as it stands (\" and \\ inside quotes)
//   x            a single character: that key (a d s w + - 7 ...)
//   Esc Enter Backspace Tab Space            ordinary keys 27, 13, 8, 9, 32
//   F1..F10 Home End PgUp PgDn Up Down Left Right Ins Del
//                extended keys (0, then their PC scan code)
//   0xNN         the ordinary key of character code NN
//   ext:0xNN     the extended key of scan code NN
// Any token but a quoted text may end in *N to repeat it N times (Right*15).
// Names are matched without regard to case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

// The keys of a script, in order; false with a message naming the bad token.
bool parse_key_script(std::string_view script, std::vector<HostKey>& keys, std::string& error);

// Queues the keys on the headless host.
void push_script_keys(const std::vector<HostKey>& keys);
