// skyvane-level build: a level saved by the editor becomes the same .86s file
// that MKLVL.BAT's VARPACK step makes, the TI file library reads it, and
// every failure leaves the level's folder exactly as it was.
//
// The level compressor is not part of the kit. A STAND-IN takes its place:
// a shell script that joins the files its pattern names, in name order, so
// that the expected string can be worked out.
#include <glib.h>
// The library's headers are C: one of them spells the C-only `restrict`.
#define restrict __restrict
#include <tifiles.h>
#undef restrict

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/level_tool/level_tool_fixture.h"
#include "tests/support/ti_peer.h"

namespace fs = std::filesystem;

namespace {

// Two stages, a title and an author, saved as LVL.
constexpr const char* TWO_STAGES =
    "\"HI!\" Down d d Space F10 F8 \"SKY\" z z z t F1 \"CASTLE\" Enter \"ME\" Enter F2 \"LVL\" Enter Esc";

Bytes joined(const std::vector<Bytes>& parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

class BuildTest : public LevelToolTest {
protected:
    void SetUp() override
    {
        LevelToolTest::SetUp();
        log = root / "stand-in.log";
        // Logs its argument count, arguments and folder; checks it got the
        // pattern as one word; joins what the pattern names; says so on its
        // standard output, which the tool passes on to standard error.
        stand_in = write_script("stand-in.sh", "echo \"$# $1 $2 $(pwd)\" >> '" + log.string() +
                                                   "'\n"
                                                   "[ $# -eq 2 ] || exit 2\n"
                                                   "echo \"stand-in: $1\"\n"
                                                   "out=$1\nset -- $2\ncat \"$@\" > \"$out\"\n");
    }

    // The build inputs of the level saved last, by name.
    FolderSnapshot inputs() const
    {
        FolderSnapshot files = snapshot();
        files.erase("LVL.OBJ");
        files.erase("MKLVL.BAT");
        return files;
    }

    fs::path log;
    fs::path stand_in;
};

}  // namespace

TEST_F(BuildTest, SavedLevelBecomesTheFileVarpackMakes)
{
    run_editor(TWO_STAGES);
    ASSERT_EQ(listing(), (std::vector<std::string>{"LVL.000", "LVL.001", "LVL.OBJ", "LVL.TMP", "MKLVL.BAT"}));
    const Bytes header = read_bytes(dir / "LVL.TMP");
    const Bytes project = read_bytes(dir / "LVL.OBJ");
    const Bytes batch = read_bytes(dir / "MKLVL.BAT");
    const Bytes string = joined({header, read_bytes(dir / "LVL.000"), read_bytes(dir / "LVL.001")});

    // What the batch file's COPY and VARPACK lines make of the stand-in's output.
    const fs::path by_hand = root / "by-hand";
    fs::create_directory(by_hand);
    write_bytes(by_hand / "LVL.BIN", string);
    ASSERT_EQ(run_quietly({VARPACK_PATH, "LVL.BIN", "86", "Skyvane", "level", "file"}, by_hand), 0);

    const ToolRun run = run_tool({"build", "LVL", "--compressor", stand_in.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "stand-in: LVL.KZ\n");
    const Bytes built = read_bytes(dir / "LVL.86s");
    EXPECT_EQ(run.out, "LVL.86s: 2 stages, " + std::to_string(built.size()) + " bytes\n");
    EXPECT_EQ(built, read_bytes(by_hand / "LVL.86s"));

    // What the batch file leaves: the project file, the batch file, the .86s.
    EXPECT_EQ(listing(), (std::vector<std::string>{"LVL.86s", "LVL.OBJ", "MKLVL.BAT"}));
    EXPECT_EQ(read_bytes(dir / "LVL.OBJ"), project);
    EXPECT_EQ(read_bytes(dir / "MKLVL.BAT"), batch);

    // The compressor got the pattern as one word, in a folder of its own.
    const Bytes logged = read_bytes(log);
    const std::vector<std::string> calls = lines_of(std::string(logged.begin(), logged.end()));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].substr(0, calls[0].rfind(' ')), "2 LVL.KZ LVL.0??");
    EXPECT_NE(fs::path(calls[0].substr(calls[0].rfind(' ') + 1)), dir);

    const PeerStringFile peer = read_with_ti_library(dir / "LVL.86s");
    ASSERT_TRUE(peer.read);
    EXPECT_EQ(peer.model, CALC_TI86);
    EXPECT_EQ(peer.comment, "Skyvane level file ");
    ASSERT_EQ(peer.entries, 1);
    EXPECT_EQ(peer.name, "LVL");
    EXPECT_EQ(peer.type, 0x0C);
    ASSERT_EQ(peer.data.size(), string.size() + 2);
    EXPECT_EQ(Bytes(peer.data.begin() + 2, peer.data.end()), string);
    EXPECT_TRUE(peer.checksum_matches);

    const ToolRun check = run_tool({"check", "LVL.86s"});
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.out, "");
    EXPECT_TRUE(fs::is_empty(scratch)) << "a scratch folder is left";
}

// --compressor, else SKYVANE_COMPRESSOR, else KZ.EXE on the PATH; a name
// without a '/' is looked up on the PATH, a relative path taken from the
// working folder.
TEST_F(BuildTest, WhichCompressorRuns)
{
    run_editor(TWO_STAGES);
    const FolderSnapshot saved = inputs();
    const fs::path on_path = root / "on-path";
    fs::create_directory(on_path);
    // Each writes its own mark in front of the joined stages.
    for (const char* mark : {"KZ.EXE", "env.sh", "option.sh"}) {
        write_script(mark, "out=$1\nset -- $2\n{ printf '%s' '" + std::string(mark) + "'; cat \"$@\"; } > \"$out\"\n");
    }
    fs::rename(root / "KZ.EXE", on_path / "KZ.EXE");
    fs::copy_file(root / "option.sh", on_path / "option.sh");
    const std::string path = "/usr/bin:/bin:" + on_path.string();

    struct Case {
        std::vector<std::string> options;
        std::string variable;
        std::string mark;
    };
    const Case cases[] = {
        {{"--compressor", (root / "option.sh").string()}, (root / "env.sh").string(), "option.sh"},
        {{"--compressor=../option.sh"}, "", "option.sh"},
        {{"--compressor", "option.sh"}, (root / "env.sh").string(), "option.sh"},
        {{}, (root / "env.sh").string(), "env.sh"},
        {{}, "", "KZ.EXE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mark + " " + c.variable);
        for (const auto& [name, bytes] : saved)
            write_bytes(dir / name, bytes);
        std::vector<std::string> args = {"build", "LVL"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ToolRun run = run_tool(args, {{"PATH", path}, {"SKYVANE_COMPRESSOR", c.variable}});
        ASSERT_EQ(run.status, 0) << run.err;
        const Bytes built = read_bytes(dir / "LVL.86s");
        const Bytes header = saved.at("LVL.TMP");
        // The string starts at byte 68 for a name of three characters.
        const std::string mark(built.begin() + 68 + static_cast<long>(header.size()),
                               built.begin() + 68 + static_cast<long>(header.size() + c.mark.size()));
        EXPECT_EQ(mark, c.mark);
    }
}

// Whatever goes wrong, one line says what, the status is 1, and every file of
// the folder -- the inputs, an earlier LVL.86s, leftovers of a batch run --
// is as it was.
TEST_F(BuildTest, FailuresLeaveTheFolderAsItWas)
{
    run_editor(TWO_STAGES);
    write_bytes(dir / "LVL.86s", Bytes{'o', 'l', 'd'});
    write_bytes(dir / "LVL.KZ", Bytes{'k', 'z'});
    write_bytes(dir / "LVL.BIN", Bytes{'b', 'i', 'n'});
    const FolderSnapshot before = snapshot();
    write_script("fails.sh", "exit 3\n");
    write_script("killed.sh", "kill -9 $$\n");
    write_script("no-output.sh", "exit 0\n");
    write_script("empty-output.sh", ": > \"$1\"\n");
    write_script("too-much.sh", "head -c 70000 /dev/zero > \"$1\"\n");
    write_bytes(root / "not-executable.sh", Bytes{'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n'});
    write_bytes(root / "not-a-program", Bytes{0x4D, 0x5A, 0x90, 0x00, 0x03});
    fs::permissions(root / "not-a-program", fs::perms::owner_all);
    const fs::path empty_path = root / "empty-path";
    fs::create_directory(empty_path);

    struct Case {
        std::string what;
        std::vector<std::string> args;
        std::string error;  // the line, without "skyvane-level build: "
        void (*damage)(const fs::path&) = nullptr;
        std::vector<std::pair<std::string, std::string>> env = {};
    };
    const std::string r = root.string() + "/";
    const Case cases[] = {
        {"no KZ.EXE on the PATH",
         {"build", "LVL"},
         "no compressor: 'KZ.EXE' (from the default KZ.EXE) is not on the PATH; name one with --compressor or "
         "SKYVANE_COMPRESSOR",
         nullptr,
         {{"PATH", empty_path.string()}, {"SKYVANE_COMPRESSOR", ""}}},
        {"compressor missing",
         {"build", "LVL", "--compressor", r + "nothing.sh"},
         "no compressor: '" + r + "nothing.sh' (from --compressor) does not exist"},
        {"compressor from the variable missing",
         {"build", "LVL"},
         "no compressor: '" + r + "nothing.sh' (from SKYVANE_COMPRESSOR) does not exist",
         nullptr,
         {{"SKYVANE_COMPRESSOR", r + "nothing.sh"}}},
        {"compressor not executable",
         {"build", "LVL", "--compressor", r + "not-executable.sh"},
         "no compressor: '" + r + "not-executable.sh' (from --compressor) is not an executable file"},
        {"compressor this system cannot run",
         {"build", "LVL", "--compressor", r + "not-a-program"},
         "LVL: the compressor '" + r + "not-a-program' could not be started: Exec format error"},
        {"compressor fails",
         {"build", "LVL", "--compressor", r + "fails.sh"},
         "LVL: the compressor '" + r + "fails.sh' ended with status 3"},
        {"compressor killed",
         {"build", "LVL", "--compressor", r + "killed.sh"},
         "LVL: the compressor '" + r + "killed.sh' was ended by signal 9 (Killed)"},
        {"no LVL.KZ",
         {"build", "LVL", "--compressor", r + "no-output.sh"},
         "LVL: the compressor '" + r + "no-output.sh' left no LVL.KZ"},
        {"empty LVL.KZ",
         {"build", "LVL", "--compressor", r + "empty-output.sh"},
         "LVL: the compressor '" + r + "empty-output.sh' left LVL.KZ empty"},
        {"string too long",
         {"build", "LVL", "--compressor", r + "too-much.sh"},
         "LVL: LVL.TMP and the compressed stages come to " + std::to_string(70000 + before.at("LVL.TMP").size()) +
             " bytes; a string named 'LVL' holds at most 65522"},
        {"no build header",
         {"build", "LVL", "--compressor", r + "stand-in.sh"},
         "LVL: missing build input LVL.TMP (save the level with F2 first)",
         [](const fs::path& d) { fs::remove(d / "LVL.TMP"); }},
        {"no second stage file",
         {"build", "LVL", "--compressor", r + "stand-in.sh"},
         "LVL: missing build input LVL.001 (LVL.TMP counts 2 stages)",
         [](const fs::path& d) { fs::remove(d / "LVL.001"); }},
        {"stage file cut short",
         {"build", "LVL", "--compressor", r + "stand-in.sh"},
         "LVL: LVL.000 is not sound: cut short in stage 1",
         [](const fs::path& d) { fs::resize_file(d / "LVL.000", 100); }},
        {"stage file too long",
         {"build", "LVL", "--compressor", r + "stand-in.sh"},
         "LVL: LVL.000 is not sound: 131 bytes, where its stage record has 130",
         [](const fs::path& d) { fs::resize_file(d / "LVL.000", 131); }},
        {"stage of a width no level has",
         {"build", "LVL", "--compressor", r + "stand-in.sh"},
         "LVL: LVL.001 is not sound: stage 2 width 200, not 16-128",
         [](const fs::path& d) {
             Bytes stage = read_bytes(d / "LVL.001");
             stage[0] = 200;
             write_bytes(d / "LVL.001", stage);
         }},
        {"title without its end",
         {"build", "LVL", "--compressor", r + "stand-in.sh"},
         "LVL: LVL.TMP is not sound: title has no end",
         [](const fs::path& d) {
             Bytes header = {0x04, 0x00, 0x02};
             header.resize(200, 'A');
             write_bytes(d / "LVL.TMP", header);
         }},
        {"header longer than its level head",
         {"build", "LVL", "--compressor", r + "stand-in.sh"},
         "LVL: LVL.TMP is not sound: its level head does not end where the file does",
         [](const fs::path& d) {
             Bytes header = read_bytes(d / "LVL.TMP");
             header.push_back(0x10);
             write_bytes(d / "LVL.TMP", header);
         }},
        {"header shorter than its level head",
         {"build", "LVL", "--compressor", r + "stand-in.sh"},
         "LVL: LVL.TMP is not sound: its level head does not end where the file does",
         [](const fs::path& d) {
             Bytes header = read_bytes(d / "LVL.TMP");
             header.pop_back();
             write_bytes(d / "LVL.TMP", header);
         }},
        {"not a build header",
         {"build", "LVL", "--compressor", r + "stand-in.sh"},
         "LVL: LVL.TMP is not a build header: it does not start with 04 00 and a stage count",
         [](const fs::path& d) {
             write_bytes(d / "LVL.TMP", Bytes{0x05, 0x00, 0x01});
         }},
        {"no stages in the header",
         {"build", "LVL", "--compressor", r + "stand-in.sh"},
         "LVL: LVL.TMP is not sound: stage count 0, not 1-20",
         [](const fs::path& d) {
             write_bytes(d / "LVL.TMP", Bytes{0x04, 0x00, 0x00, 0x00, 0x00});
         }},
        {"LVL.86s cannot be replaced",
         {"build", "LVL", "--compressor", r + "stand-in.sh"},
         "LVL: cannot write LVL.86s: Is a directory",
         [](const fs::path& d) {
             fs::remove(d / "LVL.86s");
             fs::create_directory(d / "LVL.86s");
         }},
        {"not a level name",
         {"build", "LV.L", "--compressor", r + "stand-in.sh"},
         "LV.L: not a level name: 'LV.L' (1-8 letters, digits, _ or -)"},
        {"name too long for a calculator variable",
         {"build", "LEVEL1234", "--compressor", r + "stand-in.sh"},
         "LEVEL1234: not a level name: 'LEVEL1234' (1-8 letters, digits, _ or -)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : fs::directory_iterator(dir))
            fs::remove_all(entry.path());
        for (const auto& [name, bytes] : before)
            write_bytes(dir / name, bytes);
        if (c.damage)
            c.damage(dir);
        const FolderSnapshot damaged = snapshot();
        const ToolRun run = run_tool(c.args, c.env);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        // What the stand-in said, when it ran, aside.
        std::vector<std::string> said = lines_of(run.err);
        std::erase_if(said, [](const std::string& line) { return line.starts_with("stand-in: "); });
        EXPECT_EQ(said, std::vector<std::string>{"skyvane-level build: " + c.error});
        EXPECT_TRUE(snapshot() == damaged) << "the folder changed";
        EXPECT_TRUE(fs::is_empty(scratch)) << "a scratch folder is left";
    }
}

// Ctrl+C while the compressor runs (SIGINT to the whole job) stops it and the
// build: no more levels are started, the scratch folder goes, and every file
// is as it was.
TEST_F(BuildTest, InterruptedCompressorStopsTheBuild)
{
    run_editor("F2 \"ONE\" Enter F2 \"TWO\" Enter Esc");
    const FolderSnapshot before = snapshot();
    const fs::path interrupted =
        write_script("interrupted.sh", "echo \"$1\" >> '" + log.string() + "'\nkill -INT 0\nsleep 5\n");
    const ToolRun run = run_tool({"build", "ONE", "TWO", "--compressor", interrupted.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "skyvane-level build: ONE: the compressor '" + interrupted.string() +
                           "' was ended by signal 2 (Interrupt)\n");
    const Bytes logged = read_bytes(log);
    EXPECT_EQ(std::string(logged.begin(), logged.end()), "ONE.KZ\n");
    EXPECT_TRUE(snapshot() == before) << "the folder changed";
    EXPECT_TRUE(fs::is_empty(scratch)) << "a scratch folder is left";
}

// Several levels at once: each is built or refused on its own; one failure
// makes the status 1 and stops none of the others.
// A compressor named in a folder the user may not look into: one line that
// says so, status 1, and the folder as it was.
TEST_F(BuildTest, ACompressorInAFolderTheUserMayNotReadIsRefusedWithItsReason)
{
    run_editor(TWO_STAGES);
    const FolderSnapshot before = snapshot();
    const fs::path locked = root / "locked";
    fs::create_directory(locked);
    fs::copy_file(stand_in, locked / "kz.sh");
    fs::permissions(locked, fs::perms::owner_all);
    const std::string kz = (locked / "kz.sh").string();
    run_as = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};

    struct Case {
        std::string what;
        std::vector<std::string> args;
        std::vector<std::pair<std::string, std::string>> env;
        std::string source;
    };
    const Case cases[] = {
        {"the option", {"build", "LVL", "--compressor", kz}, {}, "--compressor"},
        {"the variable", {"build", "LVL"}, {{"SKYVANE_COMPRESSOR", kz}}, "SKYVANE_COMPRESSOR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun run = run_tool(c.args, c.env);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "skyvane-level build: no compressor: '" + kz + "' (from " + c.source +
                               ") cannot be reached: Permission denied\n");
        EXPECT_TRUE(snapshot() == before) << "the folder changed";
    }
}

// The compressor gets standard input, output and error and nothing else,
// even when skyvane-level itself was started holding more.
TEST_F(BuildTest, TheCompressorStartsWithThreeDescriptors)
{
    run_editor(TWO_STAGES);
    struct Case {
        const char* what;
        std::vector<std::string> run_as;
    };
    const Case cases[] = {
        {"started plainly", {}},
        {"started holding descriptor 7", {"/bin/sh", "-c", "exec 7</dev/null; exec \"$0\" \"$@\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        run_as = c.run_as;
        const ToolRun run = run_tool({"build", "LVL", "--compressor", OPEN_DESCRIPTORS_PATH});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(lines_of(run.err),
                  (std::vector<std::string>{"open: 0 1 2", std::string("skyvane-level build: LVL: the compressor '") +
                                                               OPEN_DESCRIPTORS_PATH + "' ended with status 1"}));
    }
}

TEST_F(BuildTest, SeveralLevelsAtOnce)
{
    run_editor("F2 \"ONE\" Enter F10 F2 \"TWO\" Enter Esc");
    const ToolRun run = run_tool({"build", "ONE", "NONE", "TWO.OBJ", "--compressor", stand_in.string()});
    EXPECT_EQ(run.status, 1);
    // 67 bytes around the string, the three of the name, then the header's 16
    // and a stage record of 130 bytes for each stage.
    EXPECT_EQ(lines_of(run.out),
              (std::vector<std::string>{"ONE.86s: 1 stage, 216 bytes", "TWO.86s: 2 stages, 346 bytes"}));
    EXPECT_EQ(run.err,
              "stand-in: ONE.KZ\n"
              "skyvane-level build: NONE: missing build input NONE.TMP (save the level with F2 first)\n"
              "stand-in: TWO.KZ\n");
    EXPECT_EQ(listing(), (std::vector<std::string>{"MKLVL.BAT", "ONE.86s", "ONE.OBJ", "TWO.86s", "TWO.OBJ"}));
}

// A level saved with fewer stages than before leaves the old save's later
// stage files; the compressor gets only the stages the header counts, and the
// build removes the rest with the other intermediate files, as the batch
// file's DEL lines do. A level in another folder is built there.
TEST_F(BuildTest, OnlyTheCountedStagesAndAnotherFolder)
{
    const fs::path sub = dir / "sub";
    fs::create_directory(sub);
    run_editor("F10 F10 F2 \"LVL\" Enter F9 F2 \"LVL\" Enter Esc", sub);
    write_bytes(sub / "LVL.KZ", Bytes{'k', 'z'});
    write_bytes(sub / "LVL.BIN", Bytes{'b', 'i', 'n'});
    ASSERT_TRUE(fs::exists(sub / "LVL.002"));
    const Bytes string =
        joined({read_bytes(sub / "LVL.TMP"), read_bytes(sub / "LVL.000"), read_bytes(sub / "LVL.001")});

    const ToolRun run = run_tool({"build", "sub/LVL.OBJ", "--compressor", stand_in.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "sub/LVL.86s: 2 stages, " + std::to_string(70 + string.size()) + " bytes\n");
    EXPECT_EQ(listing(), (std::vector<std::string>{"sub", "sub/LVL.86s", "sub/LVL.OBJ", "sub/MKLVL.BAT"}));
    const Bytes built = read_bytes(sub / "LVL.86s");
    EXPECT_EQ(Bytes(built.begin() + 68, built.end() - 2), string);
}
