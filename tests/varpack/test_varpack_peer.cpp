// The TI file library (libtifiles2, as used by calculator link software) reads
// what VARPACK writes. It only warns about a wrong checksum, so the sum is
// recomputed here over what it read and compared with the one it found.
#include <glib.h>
#include <gtest/gtest.h>
// The library's headers are C: one of them spells the C-only `restrict`.
#define restrict __restrict
#include <tifiles.h>
#undef restrict

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "tests/varpack/varpack_process.h"
#include "varpack/string_var_file.h"

namespace {

// Everything the library logs, shown with the test's output.
void keep_log(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer log)
{
    static_cast<std::vector<std::string>*>(log)->push_back(std::string(domain ? domain : "") + " [" +
                                                           std::to_string(level) + "] " + message);
}

struct PeerRead {
    int result;
    FileContent* content;
};

class VarpackPeer : public VarpackFolder {
protected:
    void SetUp() override
    {
        VarpackFolder::SetUp();
        tifiles_library_init();
        handler = g_log_set_handler(nullptr, G_LOG_LEVEL_MASK, keep_log, &log);
        library_handler = g_log_set_handler("tifiles", G_LOG_LEVEL_MASK, keep_log, &log);
    }
    void TearDown() override
    {
        for (FileContent* content : contents)
            tifiles_content_delete_regular(content);
        g_log_remove_handler(nullptr, handler);
        g_log_remove_handler("tifiles", library_handler);
        for (const std::string& line : log)
            std::cout << "libtifiles2: " << line << '\n';
        tifiles_library_exit();
        VarpackFolder::TearDown();
    }
    PeerRead read_with_library(const std::string& file)
    {
        FileContent* content = tifiles_content_create_regular(CALC_NONE);
        const int result = tifiles_file_read_regular((dir / file).c_str(), content);
        // After a failed read the library has already freed part of the
        // content: deleting it then would free twice.
        if (result == 0)
            contents.push_back(content);
        return {result, content};
    }
    std::vector<std::string> log;
    std::vector<FileContent*> contents;
    guint handler = 0;
    guint library_handler = 0;
};

// The sum of the variable entry as the library holds it: header length, data
// length, type, name length, name, data length again, then the data, which
// for a string starts with its own length word.
std::uint16_t checksum_of_entry(const VarEntry& entry)
{
    const std::size_t k = std::strlen(entry.name);
    std::vector<std::uint8_t> bytes = {
        static_cast<std::uint8_t>(k + 4),           0,          static_cast<std::uint8_t>(entry.size & 0xFF),
        static_cast<std::uint8_t>(entry.size >> 8), entry.type, static_cast<std::uint8_t>(k)};
    bytes.insert(bytes.end(), entry.name, entry.name + k);
    bytes.push_back(static_cast<std::uint8_t>(entry.size & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(entry.size >> 8));
    bytes.insert(bytes.end(), entry.data, entry.data + entry.size);
    return string_var_checksum(bytes);
}

TEST_F(VarpackPeer, LibraryReadsNameTypeDataAndChecksum)
{
    struct Case {
        const char* input;
        std::vector<std::string> args;
        const char* output;
        CalcModel model;
        const char* name;
        const char* comment;
        std::size_t size;
    };
    const Case cases[] = {
        {"A.BIN", {"A.BIN"}, "A.85s", CALC_TI85, "A", "", 3},
        {"A.BIN", {"A.BIN", "86"}, "A.86s", CALC_TI86, "A", "", 3},
        {"CASTLE.BIN",
         {"CASTLE.BIN", "86", "Skyvane", "level", "file"},
         "CASTLE.86s",
         CALC_TI86,
         "CASTLE",
         "Skyvane level file ",
         6000},
        {"CASTLE.BIN",
         {"CASTLE.BIN", "85", "Skyvane", "level", "file"},
         "CASTLE.85s",
         CALC_TI85,
         "CASTLE",
         "Skyvane level file ",
         6000},
        {"EMPTY.BIN", {"EMPTY.BIN", "86"}, "EMPTY.86s", CALC_TI86, "EMPTY", "", 0},
        {"LEVEL123.BIN", {"LEVEL123.BIN", "86"}, "LEVEL123.86s", CALC_TI86, "LEVEL123", "", 700},
        {"BIG.BIN",
         {"BIG.BIN", "86", "forty-two", "bytes", "of", "comment", "and", "then", "some", "more"},
         "BIG.86s",
         CALC_TI86,
         "BIG",
         "forty-two bytes of comment and then some m",
         65522},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        std::vector<std::uint8_t> data(c.size);
        for (std::size_t i = 0; i < c.size; ++i)
            data[i] = static_cast<std::uint8_t>(255 - i % 251);
        write_bytes(dir / c.input, data);
        ASSERT_EQ(run_varpack(dir, c.args).status, 0);

        const PeerRead read = read_with_library(c.output);
        ASSERT_EQ(read.result, 0);
        const FileContent& content = *read.content;
        EXPECT_EQ(content.model, c.model);
        EXPECT_EQ(std::string(content.comment), c.comment);
        ASSERT_EQ(content.num_entries, 1u);
        const VarEntry& entry = *content.entries[0];
        EXPECT_STREQ(entry.name, c.name);
        EXPECT_EQ(entry.type, STRING_TYPE_ID);
        // A string's data is its length word, then its characters.
        ASSERT_EQ(entry.size, c.size + 2);
        EXPECT_EQ(entry.data[0] | (entry.data[1] << 8), static_cast<int>(c.size));
        EXPECT_EQ(std::vector<std::uint8_t>(entry.data + 2, entry.data + entry.size), data);
        EXPECT_EQ(content.stored_checksum, checksum_of_entry(entry));
        EXPECT_EQ(content.checksum, content.stored_checksum);
    }
}

}  // namespace

namespace {

// What the library itself writes for one string variable: TI-86 names come
// out padded to eight bytes, and the comment holds the library's own text.
std::vector<std::uint8_t> written_by_library(const std::filesystem::path& path, CalcModel model,
                                             const std::string& name, const std::vector<std::uint8_t>& text)
{
    FileContent* content = tifiles_content_create_regular(model);
    std::snprintf(content->comment, sizeof content->comment, "%s", "written by the peer");
    VarEntry* entry = tifiles_ve_create_alloc_data(static_cast<uint32_t>(text.size() + 2));
    entry->type = STRING_TYPE_ID;
    std::snprintf(entry->name, sizeof entry->name, "%s", name.c_str());
    entry->data[0] = static_cast<std::uint8_t>(text.size() & 0xFF);
    entry->data[1] = static_cast<std::uint8_t>(text.size() >> 8);
    std::copy(text.begin(), text.end(), entry->data + 2);
    entry->size = static_cast<uint32_t>(text.size() + 2);
    tifiles_content_add_entry(content, entry);
    const int result = tifiles_file_write_regular(path.c_str(), content, nullptr);
    tifiles_content_delete_regular(content);
    EXPECT_EQ(result, 0);
    return read_bytes(path);
}

}  // namespace

// The reader finds no fault in what the library writes, and reads the same
// name and string from it.
TEST_F(VarpackPeer, ReaderAcceptsWhatTheLibraryWrites)
{
    struct Case {
        CalcModel model;
        const char* file;
        const char* name;
        std::size_t size;
    };
    const Case cases[] = {
        {CALC_TI85, "A.85s", "A", 3},
        {CALC_TI86, "A.86s", "A", 3},
        {CALC_TI86, "CASTLE.86s", "CASTLE", 6000},
        {CALC_TI85, "LEVEL123.85s", "LEVEL123", 0},
        {CALC_TI86, "LEVEL123.86s", "LEVEL123", 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<std::uint8_t> text(c.size);
        for (std::size_t i = 0; i < c.size; ++i)
            text[i] = static_cast<std::uint8_t>(i * 13 + 1);
        const std::vector<std::uint8_t> bytes = written_by_library(dir / c.file, c.model, c.name, text);
        ASSERT_TRUE(starts_like_string_var_file(bytes));
        const StringVarReading reading = decode_string_var_file(bytes);
        for (const StringVarFault& f : reading.faults)
            ADD_FAILURE() << f.offset << " " << f.what << ": " << f.found;
        EXPECT_EQ(reading.file.type, c.model == CALC_TI86 ? 86 : 85);
        EXPECT_EQ(reading.file.name, c.name);
        EXPECT_EQ(reading.file.data, text);
    }
}
