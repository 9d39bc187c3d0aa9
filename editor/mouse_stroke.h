// mouse_stroke.h -- what one press-drag-release of a mouse button under way
// remembers between its events. The session keeps one (session.h); the
// mouse actions (mouse_actions.h) start, carry on and end it.
#pragma once

#include <cstdint>

#include "editor/mouse_geometry.h"

struct MouseStroke {
    enum class Kind : std::uint8_t {
        None,       // no button held, or one that was pressed where it does nothing
        Paint,      // left button from the stage view: places the selected tile
        Clear,      // right button from the stage view: clears
        Pick,       // left button from the picker: selects the tile under the pointer
        ScrollBar,  // left button from the scroll bar: the view follows the pointer
        Select,     // Shift and the left button from the stage view: selects cells
        Paste,      // Ctrl and the left button in the stage view: pasted at the press
        Stamp,      // Shift and the left button from the picker: a stamp of its tiles
    };
    Kind kind = Kind::None;
    std::uint8_t button = 0;   // the MouseButton bit that holds the stroke
    CellPosition last_cell{};  // Paint and Clear: the view-lattice cell of the last position
    CellPosition anchor{};     // Select and Stamp: the cell the press was on

    bool active() const { return kind != Kind::None; }
};
