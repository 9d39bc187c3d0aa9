/*
 * Gets every cell code's pixels by running the editor's own loaders on the headless screen, then
 * drawing each code at the screen's top-left corner and reading that 8x8 square back from
 * frame_buffer. The font and the tile sheet are found first, then the headless screen is reset and
 * set up, then the font and the sheet are loaded into a static Editor, and only then are the
 * palette and the cells read. When a loader refuses its file, the file is read again only to tell
 * an unreadable file from one with the wrong content. The Editor and the graphics stay for the
 * rest of the process.
 */
#include "level_tool/tile_art.h"

#include <vector>

#include "level/data_files.h"
#include "level/safe_file.h"
#include "editor/screen.h"
#include "gfx/font.h"
#include "gfx/frame_buffer.h"
#include "gfx/palette.h"
#include "platform/host_headless.h"

namespace {

std::string in_quotes(const std::string& text) { return "'" + text + "'"; }

}  // namespace

// The font is searched for first, even when sheet_path names the sheet. A missing font is reported
// with describe_search before anything else.
LoadedTileArt load_tile_art(const std::optional<std::string>& sheet_path) {
    const DataFileSearch font = find_data_file(FONT_FILE);
    if (!font.found()) return {false, {}, describe_search(font)};
    std::string sheet = sheet_path.value_or("");
    if (!sheet_path) {
        const DataFileSearch search = find_data_file(TILE_SHEET_FILE);
        if (!search.found()) return {false, {}, describe_search(search)};
        sheet = search.path.string();
    }

    // The headless screen is reset before anything is drawn. init_graphics runs only when
    // frame_buffer has not been set up yet.
    headless_reset();
    if (frame_buffer == nullptr) init_graphics();
    // The editor's start-up state, kept for the process: the current font is its font.
    static Editor editor;
    // What went wrong is asked of the file only when the editor's loader
    // refused it.
    if (!load_font_file(editor, font.path.c_str())) {
        // The font loader has refused the file. Reading the file again tells an unreadable file
        // from one whose size is not FONT_SIZE, and the size is given in the message.
        std::vector<std::uint8_t> bytes;
        const Result<void> read = read_whole_file(font.path.string(), bytes);
        if (!read) return {false, {}, "cannot read the font " + in_quotes(font.path.string()) + ": " + read.why()};
        return {false, {}, "the font " + in_quotes(font.path.string()) + " has " + std::to_string(bytes.size()) +
                               " bytes, a font " + std::to_string(FONT_SIZE)};
    }
    if (!load_tile_sheet_file(editor, sheet.c_str())) {
        // The same split for the sheet: a file that cannot be read gets the read error, and a
        // readable file is reported as not a 256-colour PCX.
        std::vector<std::uint8_t> bytes;
        const Result<void> read = read_whole_file(sheet, bytes);
        if (!read) return {false, {}, "cannot read the tile sheet " + in_quotes(sheet) + ": " + read.why()};
        return {false, {}, "the tile sheet " + in_quotes(sheet) + " is not a 256-colour PCX picture"};
    }

    LoadedTileArt loaded{true, {}, ""};
    TileArt& art = loaded.art;
    std::array<std::uint8_t, PALETTE_SIZE> dac{};
    // All 256 DAC entries are read after both files have loaded, so the palette is the one the
    // sheet's loading left on screen. widen_dac_palette turns each 6-bit level into 8 bits.
    get_palette_range(dac.data(), 0, 255);
    art.palette = widen_dac_palette(dac.data());
    // Every code is drawn at (0, 0) and overwrites the code before it. Its 8x8 square is read back
    // row by row with the screen's stride, SCREEN_WIDTH, into a dense 64-byte cell.
    for (int code = 0; code < CELL_CODES; ++code) {
        draw_tile(editor.tiles, code, 0, 0);
        for (int y = 0; y < TILE_PIXELS; ++y)
            for (int x = 0; x < TILE_PIXELS; ++x)
                art.cells[code][y * TILE_PIXELS + x] = frame_buffer[y * SCREEN_WIDTH + x];
    }
    return loaded;
}
