// model_print.h -- how GoogleTest shows a Level, a Stage or an EditorState
// when a comparison with == fails: every field, and of the grid a digest
// and the number of cells that hold a tile.
#pragma once

#include <cstdint>
#include <ostream>

#include "editor/editing.h"

inline void PrintTo(const Stage& stage, std::ostream* out)
{
    *out << "{width " << int(stage.width) << ", time " << stage.time << ", task " << stage.task << "}";
}

inline void PrintTo(const EditorState& s, std::ostream* out)
{
    *out << "{stage " << s.current_stage << ", cursor " << s.cursor_column << "," << s.cursor_row << ", scroll "
         << s.scroll_column << ", picker " << s.picker_x << "," << s.picker_y << ", previous picker "
         << s.previous_picker_x << "," << s.previous_picker_y << ", selected " << s.selected_tile << "}";
}

inline void PrintTo(const Level& level, std::ostream* out)
{
    std::uint32_t digest = 2166136261u;  // FNV-1a over the whole grid
    int filled = 0;
    for (const StageSlot& slot : level.grid)
        for (const StageColumn& column : slot)
            for (const TileCode code : column) {
                digest = (digest ^ code) * 16777619u;
                filled += code != EMPTY_TILE;
            }
    *out << "{" << level.stage_count << " stages, title " << (level.title ? "\"" + *level.title + "\"" : "unset")
         << ", author " << (level.author ? "\"" + *level.author + "\"" : "unset") << ", stages";
    for (const Stage& stage : level.stages) {
        *out << " ";
        PrintTo(stage, out);
    }
    *out << ", grid digest " << std::hex << digest << std::dec << " with " << filled << " tiles}";
}
