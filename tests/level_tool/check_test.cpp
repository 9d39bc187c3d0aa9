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
#include "varpack/string_var_file.h"

namespace fs = std::filesystem;

namespace {

void put_word(Bytes& bytes, std::size_t at, unsigned value) {
    bytes.at(at) = static_cast<std::uint8_t>(value & 0xFF);
    bytes.at(at + 1) = static_cast<std::uint8_t>(value >> 8);
}

// The checksum put right after a change inside the variable entry.
void reseal(Bytes& bytes) {
    put_word(bytes, bytes.size() - 2,
             string_var_checksum(std::span(bytes).subspan(CHECKSUM_START, bytes.size() - 2 - CHECKSUM_START)));
}

// A string variable as the peer library writes it (a TI-86 name padded to 8).
void write_with_library(const fs::path& path, CalcModel model, const char* name, const Bytes& text) {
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

bool library_reads(const fs::path& path) {
    FileContent* content = tifiles_content_create_regular(CALC_NONE);
    const bool read = tifiles_file_read_regular(path.c_str(), content) == 0;
    const bool sound = read && content->checksum == content->stored_checksum;
    if (read) tifiles_content_delete_regular(content);
    return sound;
}

class CheckTest : public LevelToolTest {
protected:
    void SetUp() override {
        LevelToolTest::SetUp();
        tifiles_library_init();
    }
    void TearDown() override {
        tifiles_library_exit();
        LevelToolTest::TearDown();
    }
    // CASTLE.86s as VARPACK wraps a 40-byte file: name of 6, 113 bytes in all.
    Bytes castle() const {
        Bytes data(40);
        for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7 + 3);
        write_bytes(root / "CASTLE.BIN", data);
        EXPECT_EQ(run_quietly({VARPACK_PATH, "CASTLE.BIN", "86", "Skyvane", "level", "file"}, root), 0);
        return read_bytes(root / "CASTLE.86s");
    }
};

}  // namespace

// What VARPACK and the peer library write, and what the peer library reads
// without a complaint, has no fault.
TEST_F(CheckTest, SoundStringFilesGiveNoLine) {
    write_bytes(dir / "CASTLE.86s", castle());
    write_bytes(root / "DATA.BIN", {});
    ASSERT_EQ(run_quietly({VARPACK_PATH, "DATA.BIN"}, root), 0);
    fs::copy_file(root / "DATA.85s", dir / "DATA.85s");
    write_with_library(dir / "PEER.86s", CALC_TI86, "PEER", {'a', 'b', 'c'});
    write_with_library(dir / "PEER.85s", CALC_TI85, "PEER", Bytes(5000, 0xA5));
    write_with_library(dir / "EIGHTCHR.86s", CALC_TI86, "EIGHTCHR", {});
    const std::vector<std::string> files = {"CASTLE.86s", "DATA.85s", "PEER.86s", "PEER.85s", "EIGHTCHR.86s"};
    for (const std::string& file : files) EXPECT_TRUE(library_reads(dir / file)) << file;

    std::vector<std::string> args = {"check"};
    args.insert(args.end(), files.begin(), files.end());
    const ToolRun run = run_tool(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
}

// Damage of every kind, all files checked in one run: each file's faults are
// its own lines, in file order, and one damaged file makes the status 1.
TEST_F(CheckTest, DamagedStringFiles) {
    const Bytes whole = castle();
    ASSERT_EQ(whole.size(), 113u);
    const auto cut = [&](std::size_t size) { return Bytes(whole.begin(), whole.begin() + static_cast<long>(size)); };
    const auto changed = [&](auto change) {
        Bytes bytes = whole;
        change(bytes);
        return bytes;
    };
    const std::string more = " more bytes: the length words say 40 string bytes, then the checksum, 113 bytes in all";
    struct Case {
        std::string file;
        Bytes bytes;
        std::vector<std::string> lines;   // behind "FILE: "
    };
    const Case cases[] = {
        {"sound.86s", whole, {}},
        {"cut-5.86s", cut(5), {"byte 5, cut short: found the end of the file, expected the signature at byte 0"}},
        {"cut-30.86s", cut(30), {"byte 30, cut short: found the end of the file, expected the comment at byte 11"}},
        {"cut-54.86s", cut(54),
         {"byte 54, cut short: found the end of the file, expected the data-section length at byte 53"}},
        {"cut-60.86s", cut(60), {"byte 60, cut short: found the end of the file, expected the name length at byte 60"}},
        {"cut-64.86s", cut(64),
         {"byte 64, cut short: found the end of the file, expected the variable name at byte 61"}},
        {"cut-90.86s", cut(90), {"byte 90, cut short: found the end of the file, expected 23" + more}},
        {"cut-111.86s", cut(111), {"byte 111, cut short: found the end of the file, expected 2" + more}},
        {"checksum.86s", changed([](Bytes& b) { b[112] ^= 0x40; }),
         {"byte 111, checksum: found 0x" + [&] {
              char text[8];
              std::snprintf(text, sizeof text, "%04X", whole[111] | ((whole[112] ^ 0x40) << 8));
              return std::string(text);
          }() + ", expected 0x" + [&] {
              char text[8];
              std::snprintf(text, sizeof text, "%04X", whole[111] | (whole[112] << 8));
              return std::string(text);
          }() + " (the sum of bytes 55 to 110)"}},
        {"section-length.86s", changed([](Bytes& b) { put_word(b, 53, 60); }),
         {"byte 53, data-section length: found 60, expected 56 (the bytes from byte 55 up to the checksum)"}},
        {"header-length.86s", changed([](Bytes& b) { put_word(b, 55, 11); reseal(b); }),
         {"byte 55, variable header length: found 11, expected 10 (the name length 6 + 4) or 12 (a name padded to 8)"}},
        {"data-length.86s", changed([](Bytes& b) { put_word(b, 57, 40); reseal(b); }),
         {"byte 57, variable data length: found 40, expected 42 (the 40 string bytes and their length word)"}},
        {"string-length.86s", changed([](Bytes& b) { put_word(b, 69, 400); reseal(b); }),
         {"byte 69, string length: found 400, expected 40 (the string bytes before the checksum)"}},
        {"type.86s", changed([](Bytes& b) { b[59] = 0x00; reseal(b); }),
         {"byte 59, type: found 00, expected 0C (a string)"}},
        {"signature.86s", changed([](Bytes& b) { b[9] = 0x0C; }),
         {"byte 0, signature: found 2A 2A 54 49 38 36 2A 2A 1A 0C 00, expected 2A 2A 54 49 38 35 2A 2A 1A 0C 00 "
          "(TI-85) or 2A 2A 54 49 38 36 2A 2A 1A 0A 00 (TI-86)"}},
        {"long-name.86s",
         encode_string_var_file({86, make_comment("Skyvane level file "), "CASTLE123", Bytes(40, 1)}),
         {"byte 61, variable name: found 'CASTLE123' (9 characters), expected at most 8 characters"}},
        {"two-faults.86s", changed([](Bytes& b) { b[59] = 0x00; put_word(b, 53, 0); }),
         {"byte 53, data-section length: found 0, expected 56 (the bytes from byte 55 up to the checksum)",
          "byte 59, type: found 00, expected 0C (a string)",
          "byte 111, checksum: found 0x" + [&] {
              char text[8];
              std::snprintf(text, sizeof text, "%04X", whole[111] | (whole[112] << 8));
              return std::string(text);
          }() + ", expected 0x" + [&] {
              char text[8];
              std::snprintf(text, sizeof text, "%04X", (whole[111] | (whole[112] << 8)) - 0x0C);
              return std::string(text);
          }() + " (the sum of bytes 55 to 110)"}},
    };
    std::vector<std::string> args = {"check"};
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        write_bytes(dir / c.file, c.bytes);
        args.push_back(c.file);
        for (const std::string& line : c.lines) expected.push_back(c.file + ": " + line);
    }
    const ToolRun run = run_tool(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(lines_of(run.out), expected);
    EXPECT_EQ(run.err, "");

    // One file alone: its status is its own.
    EXPECT_EQ(run_tool({"check", "sound.86s"}).status, 0);
    EXPECT_EQ(run_tool({"check", "checksum.86s"}).status, 1);
}

// A string variable file is one whatever its name says.
TEST_F(CheckTest, ToldApartByContent) {
    write_bytes(dir / "CASTLE.OBJ", castle());
    const ToolRun sound = run_tool({"check", "CASTLE.OBJ"});
    EXPECT_EQ(sound.status, 0);
    EXPECT_EQ(sound.out, "");
}

TEST_F(CheckTest, FileThatCannotBeRead) {
    fs::create_directory(dir / "folder.86s");
    const ToolRun run = run_tool({"check", "missing.86s", "folder.86s"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(lines_of(run.out), (std::vector<std::string>{"missing.86s: cannot read: no such file",
                                                           "folder.86s: cannot read: is a folder"}));
}
