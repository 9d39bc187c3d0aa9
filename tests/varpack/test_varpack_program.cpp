// The VARPACK program run as a real process, each case in a fresh folder.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "kit_info.h"
#include "tests/varpack/varpack_process.h"
#include "varpack/string_var_file.h"

namespace fs = std::filesystem;

namespace {

// Each run's output starts with this; the credit after it varies, so tests check only this prefix
// and then find the banner's end as the first line break after it.
const std::string BANNER_START = "\nVARPACK    ";

// Byte i is (i*7+3) mod 256, e.g. 3, 10, 17, … 255 at i=36, then 6 at i=37. Because 7 is odd, the
// run has period 256, so a shifted, truncated or doubled copy of the input shows up as a mismatch.
std::vector<std::uint8_t> pattern(std::size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return bytes;
}

// Makes the files (with pattern contents) and folders a case starts from.
void lay_out(const fs::path& dir, const std::vector<std::string>& folders,
             const std::vector<std::pair<std::string, std::size_t>>& files)
{
    for (const auto& folder : folders)
        fs::create_directories(dir / folder);
    for (const auto& [name, size] : files) {
        // Makes the parent of every file, so entries such as "levels/CASTLE.BIN" work without
        // listing the folder; a size of 0 (as for "work/KEEP") is a way to make a folder for a
        // case.
        fs::create_directories((dir / name).parent_path());
        write_bytes(dir / name, pattern(size));
    }
}

using VarpackProgram = VarpackFolder;

// With no arguments the program exits 0, prints exactly this text after the banner, and writes
// nothing into the folder.
TEST_F(VarpackProgram, WithoutParametersShowsUsage)
{
    const RunResult run = run_varpack(dir, {});
    EXPECT_EQ(run.status, 0);
    // rfind(prefix, 0) == 0 is a starts-with test: it can only match at position 0.
    ASSERT_EQ(run.output.rfind(BANNER_START, 0), 0u) << run.output;
    const std::size_t banner_end = run.output.find('\n', BANNER_START.size());
    ASSERT_NE(banner_end, std::string::npos);
    // The prefix ends in four spaces, so a non-space right after it shows there are exactly four.
    EXPECT_NE(run.output[BANNER_START.size()], ' ') << "the credit follows exactly four spaces";
    EXPECT_EQ(run.output.substr(banner_end),
              "\n\nUsage: VARPAKR <infile> [type] [<file description>]\n\n type   85 [Default] or 86\n");
    EXPECT_TRUE(listing(dir).empty());
}

TEST_F(VarpackProgram, HelpAndVersionAloneAfterTheBanner)
{
    // A file named like the option is there and stays untouched.
    lay_out(dir, {}, {{"--help", 10}, {"--version", 10}});
    const std::vector<std::string> before = listing(dir);

    // --version alone prints only the kit's version after the banner; the listing check at the end
    // shows it did not convert the file named --version.
    const RunResult version = run_varpack(dir, {"--version"});
    EXPECT_EQ(version.status, 0);
    ASSERT_EQ(version.output.rfind(BANNER_START, 0), 0u) << version.output;
    const std::size_t banner_end = version.output.find('\n', BANNER_START.size());
    EXPECT_EQ(version.output.substr(banner_end), std::string("\n\nvarpack ") + KIT_VERSION + "\n");

    const RunResult help = run_varpack(dir, {"--help"});
    EXPECT_EQ(help.status, 0);
    ASSERT_EQ(help.output.rfind(BANNER_START, 0), 0u) << help.output;
    EXPECT_EQ(
        help.output.substr(help.output.find('\n', BANNER_START.size()))
            .rfind("\n\nUsage: VARPACK <infile> [type] [<description words>]\n       VARPACK --help | --version\n", 0),
        0u)
        << help.output;
    // The help text must mention both types, the success line and how to name a file called
    // --help.
    for (const char* wanted : {"86", "85", "Converting done", "./--help"})
        EXPECT_NE(help.output.find(wanted), std::string::npos) << wanted;
    // Checks each finished line for fewer than 80 characters; start moves past every line break,
    // and any text after the last break is not checked.
    for (std::size_t start = 0, end; (end = help.output.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LT(end - start, 80u) << help.output.substr(start, end - start);
    // Nothing changed: the files named --help and --version were neither converted nor touched.
    EXPECT_EQ(listing(dir), before);

    // Not alone, they are input names as they always were.
    empty_folder();
    // The folder is emptied first, so the option words, now read as file names, cannot be opened
    // and nothing is written.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--help", "86"}, {"--version", "85", "words"}}) {
        const RunResult run = run_varpack(dir, args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(last_line(run.output), "Can't open '" + args[0] + "'!") << run.output;
        EXPECT_TRUE(listing(dir).empty());
    }
}

// One successful run: which files to lay out, where to start, the arguments, and what the single
// output file must hold.
struct Conversion {
    const char* label;
    std::vector<std::pair<std::string, std::size_t>> files;  // inputs to make, with sizes
    std::string run_in;                                      // folder to start in, "" for the test's
    std::vector<std::string> args;
    std::string output;  // the file written, from the test's folder
    // 85 or 86, the model the output file must carry.
    int type;
    std::string description;  // the description built from the words
    std::string name;         // the variable's name
    std::string input;        // where the string's bytes come from
};

TEST_F(VarpackProgram, ConvertsEveryCommandLine)
{
    const std::string long_words = "a description much longer than the forty two bytes of the comment";
    // Worked cases: "my notes" after a non-type word gives "my notes "; with no type, "my" is
    // taken as the type and dropped, so the description is "notes "; "two words", "" and "end"
    // each get one trailing space, giving "two words  end ". The name is the file name up to its
    // first point with folders dropped ("A.B.C" gives "A", "lvl.d/MAP" gives "MAP"), and the
    // output sits beside the input.
    const Conversion cases[] = {
        {"level build",
         {{"CASTLE.BIN", 100}},
         "",
         {"CASTLE.BIN", "86", "Skyvane", "level", "file"},
         "CASTLE.86s",
         86,
         "Skyvane level file ",
         "CASTLE",
         "CASTLE.BIN"},
        {"default type", {{"DATA.BIN", 10}}, "", {"DATA.BIN"}, "DATA.85s", 85, "", "DATA", "DATA.BIN"},
        {"type 85 and words",
         {{"DATA.BIN", 10}},
         "",
         {"DATA.BIN", "85", "my", "notes"},
         "DATA.85s",
         85,
         "my notes ",
         "DATA",
         "DATA.BIN"},
        {"a word as type",
         {{"DATA.BIN", 10}},
         "",
         {"DATA.BIN", "x", "my", "notes"},
         "DATA.85s",
         85,
         "my notes ",
         "DATA",
         "DATA.BIN"},
        {"086 is not 86", {{"DATA.BIN", 10}}, "", {"DATA.BIN", "086"}, "DATA.85s", 85, "", "DATA", "DATA.BIN"},
        {"first word taken as type",
         {{"DATA.BIN", 10}},
         "",
         {"DATA.BIN", "my", "notes"},
         "DATA.85s",
         85,
         "notes ",
         "DATA",
         "DATA.BIN"},
        {"description past 42",
         {{"DATA.BIN", 10}},
         "",
         {"DATA.BIN", "86", long_words},
         "DATA.86s",
         86,
         long_words + " ",
         "DATA",
         "DATA.BIN"},
        {"words as the shell hands them",
         {{"DATA.BIN", 10}},
         "",
         {"DATA.BIN", "86", "two words", "", "end"},
         "DATA.86s",
         86,
         "two words  end ",
         "DATA",
         "DATA.BIN"},
        {"no point", {{"DATA", 5}}, "", {"DATA"}, "DATA.85s", 85, "", "DATA", "DATA"},
        {"several points", {{"A.B.C", 5}}, "", {"A.B.C", "86"}, "A.86s", 86, "", "A", "A.B.C"},
        {"leading ./", {{"CASTLE.BIN", 5}}, "", {"./CASTLE.BIN", "86"}, "CASTLE.86s", 86, "", "CASTLE", "CASTLE.BIN"},
        {"in a folder",
         {{"levels/CASTLE.BIN", 5}},
         "",
         {"levels/CASTLE.BIN", "86"},
         "levels/CASTLE.86s",
         86,
         "",
         "CASTLE",
         "levels/CASTLE.BIN"},
        {"in the parent folder",
         {{"CASTLE.BIN", 5}, {"work/KEEP", 0}},
         "work",
         {"../CASTLE.BIN", "86"},
         "CASTLE.86s",
         86,
         "",
         "CASTLE",
         "CASTLE.BIN"},
        {"point only in the folder",
         {{"lvl.d/MAP", 5}},
         "",
         {"lvl.d/MAP"},
         "lvl.d/MAP.85s",
         85,
         "",
         "MAP",
         "lvl.d/MAP"},
        {"case kept", {{"castle.bin", 5}}, "", {"castle.bin"}, "castle.85s", 85, "", "castle", "castle.bin"},
        {"eight characters",
         {{"ABCDEFGH.BIN", 5}},
         "",
         {"ABCDEFGH.BIN"},
         "ABCDEFGH.85s",
         85,
         "",
         "ABCDEFGH",
         "ABCDEFGH.BIN"},
        {"empty input", {{"EMPTY.BIN", 0}}, "", {"EMPTY.BIN", "86"}, "EMPTY.86s", 86, "", "EMPTY", "EMPTY.BIN"},
        {"largest input", {{"BIG.BIN", 65522}}, "", {"BIG.BIN", "86"}, "BIG.86s", 86, "", "BIG", "BIG.BIN"},
        // --help and --version are options only alone; a file of that name is ./--help.
        {"a file named --help", {{"--help", 10}}, "", {"./--help"}, "--help.85s", 85, "", "--help", "--help"},
        {"--help and a type", {{"--help", 10}}, "", {"--help", "86"}, "--help.86s", 86, "", "--help", "--help"},
        {"--help and words",
         {{"--help", 10}},
         "",
         {"--help", "85", "--version"},
         "--help.85s",
         85,
         "--version ",
         "--help",
         "--help"},
        // The output is the input itself: it must still get the whole input.
        {"replaces its own input", {{"DATA.85s", 300}}, "", {"DATA.85s"}, "DATA.85s", 85, "", "DATA", "DATA.85s"},
    };
    for (const Conversion& c : cases) {
        SCOPED_TRACE(c.label);
        empty_folder();
        lay_out(dir, {}, c.files);
        // The input is read before the run because in the last case the output overwrites it.
        const std::vector<std::uint8_t> data = read_bytes(dir / c.input);
        std::vector<std::string> expected_listing = listing(dir);
        expected_listing.push_back(c.output);
        std::sort(expected_listing.begin(), expected_listing.end());
        // The output may already be listed (when it replaces its input), so duplicates are removed
        // to expect it once.
        expected_listing.erase(std::unique(expected_listing.begin(), expected_listing.end()), expected_listing.end());

        // An empty run_in appends nothing, so the program starts in the test's own folder; "work"
        // makes "../CASTLE.BIN" reach the file above it.
        const RunResult run = run_varpack(dir / c.run_in, c.args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output.rfind(BANNER_START, 0), 0u);
        EXPECT_EQ(last_line(run.output), "Converting done") << run.output;
        EXPECT_EQ(listing(dir), expected_listing);
        // The whole expected file is built by the encoder from type, comment, name and the bytes
        // read earlier, so any byte difference fails.
        const StringVarFile expected{c.type, make_comment(c.description), c.name, data};
        EXPECT_EQ(read_bytes(dir / c.output), encode_string_var_file(expected));
    }
}

TEST_F(VarpackProgram, RunningTwiceGivesTheSameFile)
{
    lay_out(dir, {}, {{"CASTLE.BIN", 4000}});
    const std::vector<std::string> args = {"CASTLE.BIN", "86", "Skyvane", "level", "file"};
    ASSERT_EQ(run_varpack(dir, args).status, 0);
    const auto first = read_bytes(dir / "CASTLE.86s");
    // 4000 bytes of input give a 4073-byte file; the second run over the existing output must give
    // the same bytes.
    ASSERT_EQ(first.size(), 67u + 6 + 4000);
    ASSERT_EQ(run_varpack(dir, args).status, 0);
    EXPECT_EQ(read_bytes(dir / "CASTLE.86s"), first);
}

// One refused run; status is 0 where the input can't be opened or the output can't be created, and
// 1 for the other refusals, as the table shows.
struct Refusal {
    const char* label;
    std::vector<std::string> folders;
    std::vector<std::pair<std::string, std::size_t>> files;
    std::vector<std::string> args;
    std::string line;  // the last line printed
    int status;
};

// Whatever is refused leaves the folder exactly as it was.
TEST_F(VarpackProgram, RefusesBadInputWithoutWritingAnything)
{
    // The limits shown differ by name: 65522 for the three-letter 'BIG', 65521 for the four-letter
    // names. /dev/zero never ends, so its size is reported only as more than the limit. The output
    // for an input outside the folder would go beside it (/proc/version.85s), where nothing can be
    // created.
    const Refusal cases[] = {
        {"missing input", {}, {}, {"NOPE.BIN", "86"}, "Can't open 'NOPE.BIN'!", 0},
        {"missing folder", {}, {}, {"nodir/A.BIN"}, "Can't open 'nodir/A.BIN'!", 0},
        {"folder as input", {"LEVEL.BIN"}, {}, {"LEVEL.BIN", "86"}, "Can't open 'LEVEL.BIN'!", 0},
        {"folder standing at the output", {"A.86s"}, {{"A.BIN", 3}}, {"A.BIN", "86"}, "Can't create 'A.86s'!", 0},
        {"folder where nothing can be made", {}, {}, {"/proc/version"}, "Can't create '/proc/version.85s'!", 0},
        {"nothing before the point",
         {},
         {{".bin", 3}},
         {".bin", "86"},
         "Can't convert '.bin': its name has nothing before the first point to name the variable",
         1},
        {"nothing before the point in a folder",
         {},
         {{"levels/.BIN", 3}},
         {"levels/.BIN"},
         "Can't convert 'levels/.BIN': its name has nothing before the first point to name the variable",
         1},
        {"name too long",
         {},
         {{"NINECHARS.BIN", 3}},
         {"NINECHARS.BIN", "86"},
         "Can't convert 'NINECHARS.BIN': the variable name 'NINECHARS' has 9 characters, "
         "the calculators hold at most 8",
         1},
        {"one byte too large",
         {},
         {{"BIG.BIN", 65523}},
         {"BIG.BIN", "86"},
         "Can't convert 'BIG.BIN': it has 65523 bytes, a string named 'BIG' holds at most 65522",
         1},
        {"beyond 16 bits",
         {},
         {{"WIDE.BIN", 65536 + 3}},
         {"WIDE.BIN"},
         "Can't convert 'WIDE.BIN': it has 65539 bytes, a string named 'WIDE' holds at most 65521",
         1},
        // Reading a process's memory from address 0 fails: a read error.
        {"input that fails to read", {}, {}, {"/proc/self/mem"}, "Can't read '/proc/self/mem': Input/output error", 1},
        {"endless device",
         {},
         {},
         {"/dev/zero", "86"},
         "Can't convert '/dev/zero': it has more than 65521 bytes, a string named 'zero' holds at most 65521",
         1},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.label);
        empty_folder();
        lay_out(dir, c.folders, c.files);
        const std::vector<std::string> before = listing(dir);
        const RunResult run = run_varpack(dir, c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.output.rfind(BANNER_START, 0), 0u);
        EXPECT_EQ(last_line(run.output), c.line) << run.output;
        // Refusal leaves the listing exactly as laid out: no partial or empty output.
        EXPECT_EQ(listing(dir), before);
    }
}

// A file of gigabytes is refused from its size, without being read.
TEST_F(VarpackProgram, RefusesAHugeFileFromItsSize)
{
    {
        // The stream sits in its own block so the empty file is created and closed before it is
        // resized.
        std::ofstream make(dir / "HUGE.BIN");
    }
    fs::resize_file(dir / "HUGE.BIN", 5'000'000'000);
    const RunResult run = run_varpack(dir, {"HUGE.BIN", "86"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(last_line(run.output),
              "Can't convert 'HUGE.BIN': it has 5000000000 bytes, a string named 'HUGE' holds at most 65521");
    // The huge input is the only entry afterwards: no output was begun.
    EXPECT_EQ(listing(dir), std::vector<std::string>{"HUGE.BIN"});
}

// A write that fails half-way (a full disk, here a file-size limit of 1 KiB)
// must not leave a partial file that looks like a finished one.
TEST_F(VarpackProgram, FailedWriteRemovesThePartialOutput)
{
    struct Case {
        std::size_t size;
        std::string line;
        int status;
        std::vector<std::string> after;
    };
    // 500 bytes fit under the 1 KiB limit; 5000 do not, the write fails with "File too large"
    // because SIGXFSZ is ignored rather than killing the process, and the older W.86s is gone as
    // well.
    const Case cases[] = {
        {500, "Converting done", 0, {"W.86s", "W.BIN"}},
        {5000, "Can't write 'W.86s': File too large (the partial file was removed)", 1, {"W.BIN"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        empty_folder();
        lay_out(dir, {}, {{"W.BIN", c.size}});
        write_bytes(dir / "W.86s", pattern(100));  // an older output is replaced either way
        const RunResult run = run_varpack(dir, {"W.BIN", "86"}, RunAs::size_limited);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(last_line(run.output), c.line) << run.output;
        EXPECT_EQ(listing(dir), c.after);
    }
}

// Run as an ordinary user, for whom permission bits count.
TEST_F(VarpackProgram, FollowsPermissions)
{
    struct Case {
        const char* label;
        std::string input;
        fs::perms input_perms;
        fs::perms folder_perms;  // of the input's folder
        std::string line;
        std::string output;  // "" when none may be written
    };
    // read_only is r--r--r--; closed_folder is r-x for everyone, so the folder can be listed and
    // entered but nothing can be created in it.
    const fs::perms read_only = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const fs::perms open_folder = fs::perms::all;
    const fs::perms closed_folder = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    const Case cases[] = {
        // The input is only ever read: a read-only file converts and stays as it was.
        {"read-only input", "in/A.BIN", read_only, open_folder, "Converting done", "in/A.86s"},
        {"unreadable input", "in/A.BIN", fs::perms::none, open_folder, "Can't open 'in/A.BIN'!", ""},
        {"read-only folder", "in/A.BIN", read_only, closed_folder, "Can't create 'in/A.86s'!", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        empty_folder();
        lay_out(dir, {}, {{c.input, 20}});
        // Runs before the permissions are set, so that when root runs the test the files belong to
        // the ordinary user and its owner bits are the ones that count.
        hand_folder_to_ordinary_user();
        fs::permissions(dir / c.input, c.input_perms);
        fs::permissions((dir / c.input).parent_path(), c.folder_perms);
        // Kept to show afterwards that the input was never rewritten.
        const auto mtime = fs::last_write_time(dir / c.input);

        const RunResult run = run_varpack(dir, {c.input, "86"}, RunAs::ordinary_user);
        // Exit status is 0 in all three cases, including the refusals to open or create.
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(last_line(run.output), c.line) << run.output;
        // Access is given back so the checks below can read the input and the next empty_folder
        // can delete the folder.
        fs::permissions((dir / c.input).parent_path(), open_folder);
        fs::permissions(dir / c.input, fs::perms::owner_read, fs::perm_options::add);
        EXPECT_EQ(read_bytes(dir / c.input), pattern(20));
        EXPECT_EQ(fs::last_write_time(dir / c.input), mtime);
        // The only entries expected are the folder, the input and, when allowed, the output.
        std::vector<std::string> expected = {"in", c.input};
        if (!c.output.empty())
            expected.push_back(c.output);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(listing(dir), expected);
        // copy_file fails if the copy already exists, so it is removed before the next case hands
        // the folder over again.
        fs::remove_all(dir.parent_path() / "VARPACK");
    }
}

}  // namespace
