// One level from keys to a calculator file: the headless editor paints and
// saves it, a second run loads and saves it again, the seven lines of
// MKLVL.BAT are carried out here, VARPACK wraps the result, and the TI file
// library reads the .86s back.
//
// KZ.EXE, the level compressor, is not part of the kit. This test uses a
// STAND-IN for it that only joins the stage files in name order, so that the
// expected string can be worked out; the real compressor packs them.
// The library's headers are C: one of them spells the C-only `restrict`.
#define restrict __restrict
#include <tifiles.h>
#undef restrict

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/files/files_fixture.h"
#include "tests/support/ti_peer.h"

namespace fs = std::filesystem;

namespace {

std::string quoted(const std::string& text) { return "'" + text + "'"; }

std::vector<std::string> words_of(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// A DOS name pattern: '?' stands for one character; case does not count.
bool matches(const std::string& pattern, const std::string& name)
{
    return std::equal(pattern.begin(), pattern.end(), name.begin(), name.end(), [](char p, char n) {
        return p == '?' || std::toupper(static_cast<unsigned char>(p)) == std::toupper(static_cast<unsigned char>(n));
    });
}

std::vector<std::string> files_matching(const std::string& pattern)
{
    std::vector<std::string> names;
    for (const std::string& name : folder_listing()) {
        if (matches(pattern, name))
            names.push_back(name);
    }
    return names;  // folder_listing() is sorted: name order
}

void join_files(const std::vector<std::string>& parts, const std::string& out)
{
    Bytes joined;
    for (const std::string& part : parts) {
        ASSERT_TRUE(fs::is_regular_file(part)) << part;
        const Bytes bytes = read_bytes(part);
        joined.insert(joined.end(), bytes.begin(), bytes.end());
    }
    write_bytes(out, joined);
}

// The test's own command interpreter: just the commands MKLVL.BAT uses.
void run_batch_line(const std::string& line)
{
    SCOPED_TRACE(line);
    const std::vector<std::string> words = words_of(line);
    ASSERT_FALSE(words.empty());
    const std::string& command = words[0];
    if (command == "KZ.EXE") {
        // Stand-in compressor: output file, then the pattern of the stage files.
        ASSERT_EQ(words.size(), 3u);
        const std::vector<std::string> stages = files_matching(words[2]);
        ASSERT_FALSE(stages.empty());
        join_files(stages, words[1]);
    } else if (command == "COPY") {
        ASSERT_EQ(words.size(), 5u);
        ASSERT_EQ(words[1], "/B");
        ASSERT_EQ(words[3], "/B");
        std::vector<std::string> parts;
        std::istringstream sources(words[2]);
        for (std::string part; std::getline(sources, part, '+');)
            parts.push_back(part);
        join_files(parts, words[4]);
    } else if (command == "VARPACK") {
        std::string run = quoted(VARPACK_PATH);
        for (std::size_t i = 1; i < words.size(); ++i)
            run += " " + quoted(words[i]);
        ASSERT_EQ(std::system((run + " >varpack.log 2>&1").c_str()), 0);
        fs::remove("varpack.log");
    } else if (command == "DEL") {
        ASSERT_EQ(words.size(), 2u);
        const std::vector<std::string> doomed = files_matching(words[1]);
        ASSERT_FALSE(doomed.empty()) << "nothing to delete";
        for (const std::string& name : doomed)
            fs::remove(name);
    } else {
        FAIL() << "unknown command";
    }
}

void run_batch(const std::string& path)
{
    const Bytes bytes = read_bytes(path);
    const std::string text(bytes.begin(), bytes.end());
    std::size_t at = 0;
    int lines = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << "a line without CR LF";
        const std::string line = text.substr(at, end - at);
        ASSERT_EQ(line.find('\n'), std::string::npos) << "a bare line feed";
        run_batch_line(line);
        at = end + 2;
        ++lines;
    }
    EXPECT_EQ(lines, 7);
}

Bytes stage_record(std::uint8_t time_and_task, std::initializer_list<std::pair<int, TileCode>> tiles)
{
    Bytes record = {16, time_and_task};
    record.resize(2 + 8 * 16, 0);
    for (const auto& [index, code] : tiles)
        record[2 + static_cast<std::size_t>(index)] = code;
    return record;
}

// One run of the headless editor in the current folder, with its font and
// tile sheet beside it for the run only.
void run_editor(const std::string& script)
{
    for (const char* asset : {"STD.FNT", "TILS.PCX"})
        fs::copy_file(fs::path(ASSETS_DIR) / asset, asset);
    std::ofstream("keys.txt") << script;
    EXPECT_EQ(std::system((quoted(EDITOR_HEADLESS_PATH) + " keys.txt >editor.log 2>&1").c_str()), 0);
    for (const char* own : {"keys.txt", "editor.log", "STD.FNT", "TILS.PCX"})
        fs::remove(own);
}

}  // namespace

using LevelBuildTest = FilesTest;

TEST_F(LevelBuildTest, KeysToCalculatorFile)
{
    const std::string script =
        "\"HI!\"            # letters H, I, ! on row 0 of stage 1\n"
        "Down d d Space     # tile 2 at column 3, row 1\n"
        "F10 F8             # a second stage, and on to it\n"
        "\"SKY\" z z z t    # letters on row 1; time 3, task 1\n"
        "F1 \"CASTLE\" Enter \"ME\" Enter\n"
        "F2 \"LVL\" Enter\n"
        "Esc\n";
    run_editor(script);

    Bytes project = {2,    'C',  'A',  'S',  'T',  'L',  'E',  0,    'M', 'E', 0,
                     0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0,   0,   0};
    const std::size_t head_size = project.size();
    const Bytes stage_0 = stage_record(0x00, {{0, 117}, {8, 118}, {16, 139}, {3 * 8 + 1, 2}});
    const Bytes stage_1 = stage_record(0x43, {{1, 128}, {8 + 1, 120}, {16 + 1, 134}});
    project.insert(project.end(), stage_0.begin(), stage_0.end());
    project.insert(project.end(), stage_1.begin(), stage_1.end());
    ASSERT_EQ(read_bytes("LVL.OBJ"), project);
    const std::vector<std::string> saved = {"LVL.000", "LVL.001", "LVL.OBJ", "LVL.TMP", "MKLVL.BAT"};
    ASSERT_EQ(folder_listing(), saved);

    // A new run of the editor loads it and saves it again, unchanged.
    run_editor("F3 \"LVL\" Enter F2 \"LVL\" Enter Esc");
    ASSERT_EQ(read_bytes("LVL.OBJ"), project);
    ASSERT_EQ(folder_listing(), saved);

    run_batch("MKLVL.BAT");
    if (HasFatalFailure())
        return;
    const std::vector<std::string> built = {"LVL.86s", "LVL.OBJ", "MKLVL.BAT"};
    EXPECT_EQ(folder_listing(), built);

    const PeerStringFile peer = read_with_ti_library(folder / "LVL.86s");
    ASSERT_TRUE(peer.read);
    EXPECT_EQ(peer.model, CALC_TI86);
    EXPECT_EQ(peer.comment, "Skyvane level file ");
    ASSERT_EQ(peer.entries, 1);
    EXPECT_EQ(peer.name, "LVL");
    EXPECT_EQ(peer.type, 0x0C);

    // 04 00, the level head, then what the stand-in made of the stage files.
    Bytes expected = {0x04, 0x00};
    expected.insert(expected.end(), project.begin(), project.begin() + static_cast<std::ptrdiff_t>(head_size));
    expected.insert(expected.end(), stage_0.begin(), stage_0.end());
    expected.insert(expected.end(), stage_1.begin(), stage_1.end());
    ASSERT_EQ(peer.data.size(), expected.size() + 2);
    EXPECT_EQ(peer.data[0] | (peer.data[1] << 8), static_cast<int>(expected.size()));
    EXPECT_EQ(Bytes(peer.data.begin() + 2, peer.data.end()), expected);
    EXPECT_TRUE(peer.checksum_matches);
}
