// skyvane-level check: sound files give no line and status 0; each fault of
// a damaged file one line "FILE: byte N, WHAT: found ..., expected ...", and
// status 1. Project files and string variable files are told apart by their
// content, whatever their names.
#include <glib.h>
// The library's headers are C: one of them spells the C-only `restrict`.
#define restrict __restrict
#include <tifiles.h>
#undef restrict

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/level_tool/level_tool_fixture.h"
#include "tests/support/ti_peer.h"
#include "varpack/string_var_file.h"

namespace fs = std::filesystem;

namespace {

void put_word(Bytes& bytes, std::size_t at, unsigned value)
{
    bytes.at(at) = static_cast<std::uint8_t>(value & 0xFF);
    bytes.at(at + 1) = static_cast<std::uint8_t>(value >> 8);
}

// The checksum put right after a change inside the variable entry.
void reseal(Bytes& bytes)
{
    put_word(bytes, bytes.size() - 2,
             string_var_checksum(std::span(bytes).subspan(CHECKSUM_START, bytes.size() - 2 - CHECKSUM_START)));
}

// A string variable as the peer library writes it (a TI-86 name padded to 8).
void write_with_library(const fs::path& path, CalcModel model, const char* name, const Bytes& text)
{
    FileContent* content = tifiles_content_create_regular(model);
    VarEntry* entry = tifiles_ve_create_alloc_data(static_cast<uint32_t>(text.size() + 2));
    entry->type = STRING_TYPE_ID;
    std::snprintf(entry->name, sizeof entry->name, "%s", name);
    entry->data[0] = static_cast<std::uint8_t>(text.size() & 0xFF);
    entry->data[1] = static_cast<std::uint8_t>(text.size() >> 8);
    std::copy(text.begin(), text.end(), entry->data + 2);
    entry->size = static_cast<uint32_t>(text.size() + 2);
    tifiles_content_add_entry(content, entry);
    EXPECT_EQ(tifiles_file_write_regular(path.c_str(), content, nullptr), 0);
    tifiles_content_delete_regular(content);
}

std::string hex_word(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", value & 0xFFFF);
    return text;
}

// One file of a table, and the lines check gives for it behind "FILE: ".
struct CheckCase {
    std::string file;
    Bytes bytes;
    std::vector<std::string> lines;
};

bool library_reads(const fs::path& path)
{
    const PeerStringFile peer = read_with_ti_library(path);
    return peer.read && peer.checksum_matches;
}

class CheckTest : public LevelToolTest {
protected:
    void SetUp() override
    {
        LevelToolTest::SetUp();
        tifiles_library_init();
    }
    void TearDown() override
    {
        tifiles_library_exit();
        LevelToolTest::TearDown();
    }
    // CASTLE.86s as VARPACK wraps a 40-byte file: name of 6, 113 bytes in all.
    Bytes castle() const
    {
        Bytes data(40);
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<std::uint8_t>(i * 7 + 3);
        write_bytes(root / "CASTLE.BIN", data);
        EXPECT_EQ(run_quietly({VARPACK_PATH, "CASTLE.BIN", "86", "Skyvane", "level", "file"}, root), 0);
        return read_bytes(root / "CASTLE.86s");
    }
    // All files of the table checked in one run: each file's lines, in file
    // order, and status 1.
    void expect_lines(const std::vector<CheckCase>& cases) const
    {
        std::vector<std::string> args = {"check"};
        std::vector<std::string> expected;
        for (const CheckCase& c : cases) {
            write_bytes(dir / c.file, c.bytes);
            args.push_back(c.file);
            for (const std::string& line : c.lines)
                expected.push_back(c.file + ": " + line);
        }
        const ToolRun run = run_tool(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(lines_of(run.out), expected);
        EXPECT_EQ(run.err, "");
    }
};

}  // namespace

// What VARPACK and the peer library write, and what the peer library reads
// without a complaint, has no fault.
TEST_F(CheckTest, SoundStringFilesGiveNoLine)
{
    write_bytes(dir / "CASTLE.86s", castle());
    write_bytes(root / "DATA.BIN", Bytes{});
    ASSERT_EQ(run_quietly({VARPACK_PATH, "DATA.BIN"}, root), 0);
    fs::copy_file(root / "DATA.85s", dir / "DATA.85s");
    write_with_library(dir / "PEER.86s", CALC_TI86, "PEER", {'a', 'b', 'c'});
    write_with_library(dir / "PEER.85s", CALC_TI85, "PEER", Bytes(5000, 0xA5));
    write_with_library(dir / "EIGHTCHR.86s", CALC_TI86, "EIGHTCHR", {});
    const std::vector<std::string> files = {"CASTLE.86s", "DATA.85s", "PEER.86s", "PEER.85s", "EIGHTCHR.86s"};
    for (const std::string& file : files)
        EXPECT_TRUE(library_reads(dir / file)) << file;

    std::vector<std::string> args = {"check"};
    args.insert(args.end(), files.begin(), files.end());
    const ToolRun run = run_tool(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
}

// Damage of every kind, all files checked in one run: each file's faults are
// its own lines, in file order, and one damaged file makes the status 1.
TEST_F(CheckTest, DamagedStringFiles)
{
    const Bytes whole = castle();
    ASSERT_EQ(whole.size(), 113u);
    const auto cut = [&](std::size_t size) { return Bytes(whole.begin(), whole.begin() + static_cast<long>(size)); };
    const auto changed = [&](auto change) {
        Bytes bytes = whole;
        change(bytes);
        return bytes;
    };
    const std::string more = " more bytes: the length words say 40 string bytes, then the checksum, 113 bytes in all";
    const unsigned sum = whole[111] | (whole[112] << 8);
    expect_lines({
        {"sound.86s", whole, {}},
        {"cut-5.86s", cut(5), {"byte 5, cut short: found the end of the file, expected the signature at byte 0"}},
        {"cut-30.86s", cut(30), {"byte 30, cut short: found the end of the file, expected the comment at byte 11"}},
        {"cut-54.86s",
         cut(54),
         {"byte 54, cut short: found the end of the file, expected the data-section length at byte 53"}},
        {"cut-60.86s", cut(60), {"byte 60, cut short: found the end of the file, expected the name length at byte 60"}},
        {"cut-64.86s",
         cut(64),
         {"byte 64, cut short: found the end of the file, expected the variable name at byte 61"}},
        {"cut-90.86s", cut(90), {"byte 90, cut short: found the end of the file, expected 23" + more}},
        {"cut-111.86s", cut(111), {"byte 111, cut short: found the end of the file, expected 2" + more}},
        {"checksum.86s",
         changed([](Bytes& b) { b[112] ^= 0x40; }),
         {"byte 111, checksum: found " + hex_word(sum ^ 0x4000) + ", expected " + hex_word(sum) +
          " (the sum of bytes 55 to 110)"}},
        {"section-length.86s",
         changed([](Bytes& b) { put_word(b, 53, 60); }),
         {"byte 53, data-section length: found 60, expected 56 (the bytes from byte 55 up to the checksum)"}},
        {"header-length.86s",
         changed([](Bytes& b) {
             put_word(b, 55, 11);
             reseal(b);
         }),
         {"byte 55, variable header length: found 11, expected 10 (the name length 6 + 4) or 12 (a name padded to 8)"}},
        {"data-length.86s",
         changed([](Bytes& b) {
             put_word(b, 57, 40);
             reseal(b);
         }),
         {"byte 57, variable data length: found 40, expected 42 (the 40 string bytes and their length word)"}},
        {"string-length.86s",
         changed([](Bytes& b) {
             put_word(b, 69, 400);
             reseal(b);
         }),
         {"byte 69, string length: found 400, expected 40 (the string bytes before the checksum)"}},
        {"type.86s",
         changed([](Bytes& b) {
             b[59] = 0x00;
             reseal(b);
         }),
         {"byte 59, type: found 00, expected 0C (a string)"}},
        {"signature.86s",
         changed([](Bytes& b) { b[9] = 0x0C; }),
         {"byte 0, signature: found 2A 2A 54 49 38 36 2A 2A 1A 0C 00, expected 2A 2A 54 49 38 35 2A 2A 1A 0C 00 "
          "(TI-85) or 2A 2A 54 49 38 36 2A 2A 1A 0A 00 (TI-86)"}},
        {"long-name.86s",
         encode_string_var_file({86, make_comment("Skyvane level file "), "CASTLE123", Bytes(40, 1)}),
         {"byte 61, variable name: found 'CASTLE123' (9 characters), expected at most 8 characters"}},
        {"two-faults.86s",
         changed([](Bytes& b) {
             b[59] = 0x00;
             put_word(b, 53, 0);
         }),
         {"byte 53, data-section length: found 0, expected 56 (the bytes from byte 55 up to the checksum)",
          "byte 59, type: found 00, expected 0C (a string)",
          "byte 111, checksum: found " + hex_word(sum) + ", expected " + hex_word(sum - STRING_TYPE_ID) +
              " (the sum of bytes 55 to 110)"}},
    });

    // One file alone: its status is its own.
    EXPECT_EQ(run_tool({"check", "sound.86s"}).status, 0);
    EXPECT_EQ(run_tool({"check", "checksum.86s"}).status, 1);
}

// A string variable file is one whatever its name says.
TEST_F(CheckTest, ToldApartByContent)
{
    write_bytes(dir / "CASTLE.OBJ", castle());
    const ToolRun sound = run_tool({"check", "CASTLE.OBJ"});
    EXPECT_EQ(sound.status, 0);
    EXPECT_EQ(sound.out, "");
}

TEST_F(CheckTest, FileThatCannotBeRead)
{
    fs::create_directory(dir / "folder.86s");
    const ToolRun run = run_tool({"check", "missing.86s", "folder.86s"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(lines_of(run.out), (std::vector<std::string>{"missing.86s: cannot read: no such file",
                                                           "folder.86s: cannot read: is a folder"}));
}

// Project files saved by the editor, and damaged: each refused as the
// editor's loader refuses it, at the byte where the fault lies.
TEST_F(CheckTest, ProjectFiles)
{
    run_editor("\"HI\" F10 F8 \"SKY\" F1 \"CASTLE\" Enter \"ME\" Enter F2 \"LVL\" Enter Esc");
    // Head: 1 + 7 + 3 + 11 bytes; stage 1 at 22, stage 2 at 152, 282 bytes in all.
    const Bytes whole = read_bytes(dir / "LVL.OBJ");
    ASSERT_EQ(whole.size(), 282u);
    const auto cut = [&](std::size_t size) { return Bytes(whole.begin(), whole.begin() + static_cast<long>(size)); };
    const auto with = [&](std::size_t at, std::uint8_t value) {
        Bytes bytes = whole;
        bytes[at] = value;
        return bytes;
    };
    Bytes padded = whole;
    padded.resize(384, 0x1A);  // as a serial transfer leaves it
    Bytes endless_title = {1};
    endless_title.resize(150, 'A');
    const auto ends = [](std::size_t size, const std::string& where, const std::string& expected) {
        return "byte " + std::to_string(size) + ", cut short in " + where + ": found end of file after " +
               std::to_string(size) + " bytes, expected " + expected;
    };
    expect_lines({
        {"sound.OBJ", whole, {}},
        {"padded.OBJ", padded, {}},
        {"project.86s", whole, {}},
        {"empty.OBJ", {}, {"byte 0, empty file: found no bytes, expected a stage count, 1 to 20"}},
        {"cut-5.OBJ", cut(5), {ends(5, "the title", "the title's 0x00 end")}},
        {"cut-15.OBJ", cut(15), {ends(15, "the head", "11 reserved bytes")}},
        {"cut-22.OBJ", cut(22), {ends(22, "stage 1", "stage 1's width")}},
        {"cut-23.OBJ", cut(23), {ends(23, "stage 1", "stage 1's time and task")}},
        {"cut-100.OBJ", cut(100), {ends(100, "stage 1", "128 tile codes of stage 1, 76 left")}},
        {"cut-281.OBJ", cut(281), {ends(281, "stage 2", "128 tile codes of stage 2, 127 left")}},
        {"count-0.OBJ", with(0, 0), {"byte 0, stage count 0, not 1-20: found 0, expected 1 to 20"}},
        {"count-21.OBJ", with(0, 21), {"byte 0, stage count 21, not 1-20: found 21, expected 1 to 20"}},
        {"count-3.OBJ", with(0, 3), {ends(282, "stage 3", "stage 3's width")}},
        {"width-15.OBJ", with(22, 15), {"byte 22, stage 1 width 15, not 16-128: found 15, expected 16 to 128"}},
        {"width-200.OBJ", with(152, 200), {"byte 152, stage 2 width 200, not 16-128: found 200, expected 16 to 128"}},
        // Stage 1 eight bytes longer: stage 2's width is read from a sky cell.
        {"width-17.OBJ", with(22, 17), {"byte 160, stage 2 width 0, not 16-128: found 0, expected 16 to 128"}},
        {"title.OBJ",
         endless_title,
         {"byte 1, title has no end: found 100 bytes without 0x00, expected 0x00 within 100 bytes"}},
    });
    EXPECT_EQ(run_tool({"check", "sound.OBJ", "padded.OBJ", "project.86s"}).status, 0);
}
