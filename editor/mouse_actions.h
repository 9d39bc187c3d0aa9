// mouse_actions.h -- what the mouse does in the editor. Every action is the
// key commands a person would press for it, so a click leaves the level and
// cursors exactly as those keys do:
//
//   left button in the stage view    the stage cursor to the cell (as the
//                                    arrow keys), then Space; dragging does so
//                                    at every cell the pointer crosses, the
//                                    cells between two positions filled in
//   right button in the stage view   the same with Del
//   middle button in the stage view  the picker to the tile in the cell, when
//                                    the picker holds it (not letter tiles)
//   left button in the picker        the picker cursor to the tile (as a d w s)
//   left button on the scroll bar    the stage cursor to that part of the stage
//                                    (as Left and Right), following a drag
//   the wheel                        Right per notch down, Left per notch up
//   Shift + left button drag in the  select the rectangle of cells between the
//     stage view                     press and the pointer; the cursor follows
//                                    the pointer (as the arrow keys)
//   Ctrl + left button in the view   the cursor to the cell, then Ctrl+V there;
//                                    with Shift as well, Shift+Ctrl+V
//   Shift + left button drag in the  the picker tiles between the press and the
//     picker                         pointer into the clipboard, as a stamp
//
// Every other press ends a selection, and so does the wheel.
//
// One press-drag-release is one stroke (mouse_stroke.h): a drag paints only
// with the button it began with, and only from where it began.
#pragma once

#include <cstdint>

#include "editor/session.h"
#include "platform/mouse.h"

// One event of the mouse driver, applied to the session.
void run_mouse_event(Editor& editor, const MouseEvent& event);

// Ends the stroke under way when its button is no longer among buttons
// (released while the mouse's events went elsewhere: a prompt, the help page).
void end_released_stroke(Editor& editor, std::uint8_t buttons);

// Ends the stroke under way, if any.
void end_stroke(Editor& editor);
