// make_assets -- builds the editor's STD.FNT and TILS.PCX from the drawings in
// assets/.
//
//   make_assets FONT.TXT TILES.TXT OUT_DIR
//
// FONT.TXT: "char N" (N = glyph code 0..255) followed by 8 rows of 8 cells,
// '.' clear and '#' set. Glyphs not drawn stay blank.
// TILES.TXT: a "palette" section ("INDEX SYMBOL RED GREEN BLUE" lines, 0..255
// each, up to "end"), then pictures: "tile N" and 8 rows of 8 palette
// symbols, or "group", rows of tile codes ('-' for none), "draw" and the
// picture of all of them at once (8 rows and columns per tile).
// Text from ';' to the end of a line is a comment.
//
// Tiles 110..149 that the drawing leaves out are lettered with the font, dark
// on light, as the editor does at start-up: A..Z . , ? ! and then 0..9. Other
// tiles left out are copies of tile 0. Exits 1 with "file:line: message" on
// any fault in a drawing.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "level/tile_codes.h"

namespace {

constexpr int GLYPHS = 256;
constexpr int GLYPH_BYTES = 16;
constexpr int CELL = 8;
constexpr int SHEET_ROWS = 15;
static_assert(TILE_COUNT == SHEET_COLUMNS * SHEET_ROWS);
constexpr int SHEET_WIDTH = SHEET_COLUMNS * CELL;  // even: PCX lines need no pad byte
constexpr int SHEET_HEIGHT = SHEET_ROWS * CELL;
// The editor's letter tiles, then digits on the ten tiles behind them.
constexpr std::string_view SHEET_DIGITS = "0123456789";
static_assert(FIRST_LETTER_TILE + LETTER_TILE_COUNT + SHEET_DIGITS.size() == TILE_COUNT);
constexpr std::uint8_t LETTER_INK = 0;
constexpr std::uint8_t LETTER_PAPER = 15;

using Glyphs = std::array<std::array<std::uint8_t, CELL>, GLYPHS>;
using Tile = std::array<std::uint8_t, CELL * CELL>;

struct Source {
    std::string name;
    std::vector<std::string> lines;
    std::size_t at = 0;  // next line to read
};

[[noreturn]] void fail(const Source& src, std::size_t line, const std::string& message)
{
    std::fprintf(stderr, "%s:%zu: %s\n", src.name.c_str(), line, message.c_str());
    std::exit(1);
}

Source read_source(const std::string& path)
{
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "%s: cannot open\n", path.c_str());
        std::exit(1);
    }
    Source src{path, {}, 0};
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        src.lines.push_back(line);
    }
    return src;
}

// The next line that holds more than a comment, without the comment and
// trailing blanks, or nothing at the end of the file.
std::optional<std::string> next_line(Source& src)
{
    while (src.at < src.lines.size()) {
        std::string line = src.lines[src.at++];
        line.erase(std::min(line.find(';'), line.size()));
        line.erase(line.find_last_not_of(" \t") + 1);
        if (!line.empty())
            return line;
    }
    return std::nullopt;
}

// Number in 0..max from a word, or fail.
int parse_number(const Source& src, const std::string& word, int max)
{
    int value = -1;
    if (!word.empty() && word.size() <= 3 && word.find_first_not_of("0123456789") == std::string::npos) {
        value = std::stoi(word);
    }
    if (value < 0 || value > max)
        fail(src, src.at, "expected a number 0.." + std::to_string(max) + ", got \"" + word + "\"");
    return value;
}

std::vector<std::string> split(const std::string& line)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    while (true) {
        i = line.find_first_not_of(" \t", i);
        if (i == std::string::npos)
            return words;
        std::size_t end = line.find_first_of(" \t", i);
        words.push_back(line.substr(i, end == std::string::npos ? std::string::npos : end - i));
        i = end;
    }
}

// Reads "KEYWORD N" and returns N, or nothing at the end of the file.
std::optional<int> read_header(Source& src, const char* keyword, int max)
{
    std::optional<std::string> line = next_line(src);
    if (!line)
        return std::nullopt;
    std::vector<std::string> words = split(*line);
    if (words.size() < 2 || words[0] != keyword)
        fail(src, src.at, std::string("expected \"") + keyword + " N\"");
    return parse_number(src, words[1], max);
}

using Picture = std::vector<std::vector<int>>;

// `rows` rows of `columns` cells after a header; each cell through `cell`,
// which returns -1 for a character it does not know.
template <typename CellFn>
Picture read_picture(Source& src, int columns, int rows, CellFn cell)
{
    Picture out(rows, std::vector<int>(columns));
    for (int y = 0; y < rows; ++y) {
        std::optional<std::string> line = next_line(src);
        if (!line)
            fail(src, src.at, "picture ends after " + std::to_string(y) + " of " + std::to_string(rows) + " rows");
        if (line->size() != static_cast<std::size_t>(columns)) {
            fail(src, src.at, "a row holds exactly " + std::to_string(columns) + " cells");
        }
        for (int x = 0; x < columns; ++x) {
            out[y][x] = cell((*line)[x]);
            if (out[y][x] < 0)
                fail(src, src.at, std::string("unknown cell '") + (*line)[x] + "'");
        }
    }
    return out;
}

Glyphs read_font(const std::string& path)
{
    Source src = read_source(path);
    Glyphs glyphs{};
    std::array<bool, GLYPHS> seen{};
    while (std::optional<int> code = read_header(src, "char", GLYPHS - 1)) {
        if (seen[*code])
            fail(src, src.at, "glyph " + std::to_string(*code) + " drawn twice");
        seen[*code] = true;
        Picture picture = read_picture(src, CELL, CELL, [](char c) { return c == '#' ? 1 : c == '.' ? 0 : -1; });
        for (int y = 0; y < CELL; ++y) {
            std::uint8_t row = 0;
            for (int x = 0; x < CELL; ++x) {
                if (picture[y][x])
                    row = static_cast<std::uint8_t>(row | (0x80u >> x));
            }
            glyphs[*code][y] = row;
        }
    }
    return glyphs;
}

struct Sheet {
    std::array<std::uint8_t, 768> palette{};
    std::array<std::optional<Tile>, TILE_COUNT> tiles;
};

Sheet read_tiles(const std::string& path)
{
    Source src = read_source(path);
    Sheet sheet;
    std::map<char, int> symbols;

    std::optional<std::string> line = next_line(src);
    if (!line || *line != "palette")
        fail(src, src.at, "expected \"palette\"");
    while (true) {
        line = next_line(src);
        if (!line)
            fail(src, src.at, "palette has no \"end\"");
        if (*line == "end")
            break;
        std::vector<std::string> words = split(*line);
        if (words.size() != 5 || words[1].size() != 1)
            fail(src, src.at, "expected \"INDEX SYMBOL RED GREEN BLUE\"");
        int index = parse_number(src, words[0], 255);
        for (int c = 0; c < 3; ++c) {
            sheet.palette[index * 3 + c] = static_cast<std::uint8_t>(parse_number(src, words[2 + c], 255));
        }
        if (!symbols.emplace(words[1][0], index).second)
            fail(src, src.at, "symbol '" + words[1] + "' used twice");
    }

    // "tile N" is one tile; "group", rows of codes ('-' for none) and "draw"
    // is a picture of several tiles drawn as one.
    std::array<bool, TILE_COUNT> claimed{};
    auto claim = [&](const std::string& word) {
        if (word == "-")
            return -1;
        const int code = parse_number(src, word, TILE_COUNT - 1);
        if (claimed[code])
            fail(src, src.at, "tile " + word + " drawn twice");
        claimed[code] = true;
        return code;
    };
    while ((line = next_line(src))) {
        std::vector<std::vector<int>> codes;
        std::vector<std::string> words = split(*line);
        if (words.size() == 2 && words[0] == "tile") {
            codes.push_back({claim(words[1])});
        } else if (words.size() == 1 && words[0] == "group") {
            while (true) {
                line = next_line(src);
                if (!line)
                    fail(src, src.at, "group has no \"draw\"");
                if (*line == "draw")
                    break;
                std::vector<int>& row = codes.emplace_back();
                for (const std::string& word : split(*line))
                    row.push_back(claim(word));
                if (row.size() != codes[0].size())
                    fail(src, src.at, "group rows differ in length");
            }
            if (codes.empty())
                fail(src, src.at, "group names no tiles");
        } else {
            fail(src, src.at, "expected \"tile N\" or \"group\"");
        }
        const int across = static_cast<int>(codes[0].size());
        const int down = static_cast<int>(codes.size());
        Picture picture = read_picture(src, across * CELL, down * CELL, [&](char c) {
            auto it = symbols.find(c);
            return it == symbols.end() ? -1 : it->second;
        });
        for (int r = 0; r < down; ++r) {
            for (int c = 0; c < across; ++c) {
                const int code = codes[r][c];
                if (code < 0)
                    continue;
                Tile tile{};
                for (int y = 0; y < CELL; ++y) {
                    for (int x = 0; x < CELL; ++x) {
                        tile[y * CELL + x] = static_cast<std::uint8_t>(picture[r * CELL + y][c * CELL + x]);
                    }
                }
                sheet.tiles[code] = tile;
            }
        }
    }
    if (!sheet.tiles[0])
        fail(src, src.at, "tile 0 (the empty cell) is not drawn");
    return sheet;
}

Tile letter_tile(const Glyphs& glyphs, char ch)
{
    Tile tile{};
    const auto& rows = glyphs[static_cast<unsigned char>(ch)];
    for (int y = 0; y < CELL; ++y) {
        for (int x = 0; x < CELL; ++x) {
            tile[y * CELL + x] = (rows[y] & (0x80u >> x)) ? LETTER_INK : LETTER_PAPER;
        }
    }
    return tile;
}

std::vector<std::uint8_t> font_file(const Glyphs& glyphs)
{
    std::vector<std::uint8_t> out(2 + GLYPHS * GLYPH_BYTES, 0);
    out[0] = CELL;
    out[1] = CELL;
    for (int c = 0; c < GLYPHS; ++c) {
        std::copy(glyphs[c].begin(), glyphs[c].end(), out.begin() + 2 + c * GLYPH_BYTES);
    }
    return out;
}

void put_word(std::vector<std::uint8_t>& out, std::size_t at, unsigned value)
{
    out[at] = static_cast<std::uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// 8-bit, one plane, run-length coded, runs kept within a line, palette last.
std::vector<std::uint8_t> pcx_file(const std::vector<std::uint8_t>& pixels, int width, int height,
                                   const std::array<std::uint8_t, 768>& palette)
{
    std::vector<std::uint8_t> out(128, 0);
    out[0] = 10;  // manufacturer
    out[1] = 5;   // version with a 256-colour palette
    out[2] = 1;   // run-length encoding
    out[3] = 8;   // bits per pixel
    put_word(out, 8, static_cast<unsigned>(width - 1));
    put_word(out, 10, static_cast<unsigned>(height - 1));
    put_word(out, 12, 72);
    put_word(out, 14, 72);
    out[65] = 1;                                      // planes
    put_word(out, 66, static_cast<unsigned>(width));  // bytes per line
    put_word(out, 68, 1);                             // colour palette
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = pixels.data() + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width;) {
            int run = 1;
            while (x + run < width && run < 63 && row[x + run] == row[x])
                ++run;
            if (run > 1 || row[x] >= 0xC0)
                out.push_back(static_cast<std::uint8_t>(0xC0 | run));
            out.push_back(row[x]);
            x += run;
        }
    }
    out.push_back(12);
    out.insert(out.end(), palette.begin(), palette.end());
    return out;
}

void write_file(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "%s: cannot write\n", path.c_str());
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_assets FONT.TXT TILES.TXT OUT_DIR\n");
        return 1;
    }
    const Glyphs glyphs = read_font(argv[1]);
    Sheet sheet = read_tiles(argv[2]);

    const std::string letters = std::string(LETTER_TILE_CHARACTERS) + std::string(SHEET_DIGITS);
    for (std::size_t i = 0; i < letters.size(); ++i) {
        auto& tile = sheet.tiles[FIRST_LETTER_TILE + i];
        if (!tile)
            tile = letter_tile(glyphs, letters[i]);
    }
    std::vector<std::uint8_t> pixels(SHEET_WIDTH * SHEET_HEIGHT);
    for (int t = 0; t < TILE_COUNT; ++t) {
        const Tile& tile = sheet.tiles[t] ? *sheet.tiles[t] : *sheet.tiles[0];
        const int left = (t % SHEET_COLUMNS) * CELL;
        const int top = (t / SHEET_COLUMNS) * CELL;
        for (int y = 0; y < CELL; ++y) {
            std::copy_n(tile.begin() + y * CELL, CELL, pixels.begin() + (top + y) * SHEET_WIDTH + left);
        }
    }

    const std::string dir = argv[3];
    write_file(dir + "/STD.FNT", font_file(glyphs));
    write_file(dir + "/TILS.PCX", pcx_file(pixels, SHEET_WIDTH, SHEET_HEIGHT, sheet.palette));
    return 0;
}
