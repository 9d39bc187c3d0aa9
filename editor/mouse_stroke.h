// mouse_stroke.h -- what one press-drag-release of a mouse button under way
// remembers between its events. The session keeps one (session.h); the
// mouse actions (mouse_actions.h) start, carry on and end it.
#pragma once

#include <cstdint>

#include "editor/mouse_geometry.h"

struct MouseStroke {
    enum class Kind : std::uint8_t {
        None,        // no button held, or one that was pressed where it does nothing
        Paint,       // left button from the stage view: places the selected tile
        Clear,       // right button from the stage view: clears
        Pick,        // left button from the picker: selects the tile under the pointer
        ScrollBar,   // left button from the scroll bar: the view follows the pointer
    };
    Kind kind = Kind::None;
    std::uint8_t button = 0;   // the MouseButton bit that holds the stroke
    CellPosition last_cell{};  // Paint and Clear: the view-lattice cell of the last position

    bool active() const { return kind != Kind::None; }
};
