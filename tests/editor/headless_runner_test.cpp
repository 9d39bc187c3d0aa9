// The headless runner as a process: start-up failures, the farewell, and the
// pictures it writes (read back with Pillow, an outside PNG reader).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "kit_info.h"
#include "tests/editor/editor_fixture.h"

namespace {

namespace fs = std::filesystem;

using RunnerResult = ProcessResult;

// Starts the runner where it was built, so it can find the data files beside it when dir holds
// none.
RunnerResult run_in(const fs::path& dir, const std::vector<std::string>& args)
{
    std::vector<std::string> command{headless_runner_path()};
    command.insert(command.end(), args.begin(), args.end());
    return run_process(dir, command);
}

std::string text_of(const fs::path& file)
{
    const std::vector<std::uint8_t> bytes = read_bytes(file);
    return {bytes.begin(), bytes.end()};
}

// expect_farewell compares only this first line as text. The credit lines after it are checked
// only by their shape.
constexpr const char* FAREWELL_FIRST_LINE = "Thanks for using the Skyvane level editor!\n";
// After the farewell, only when the keys left changes that no file holds.
constexpr const char* RECOVERY_LINE = "Your unsaved changes are kept: editor_headless --recover brings them back.\n";

// Kept expects RECOVERY_LINE at the very end of standard output. None expects nothing after the
// credit lines.
enum class Unsaved { None, Kept };

void expect_farewell(const RunnerResult& run, Unsaved unsaved = Unsaved::None)
{
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind(FAREWELL_FIRST_LINE, 0), 0u) << run.out;
    const std::string after = unsaved == Unsaved::Kept ? RECOVERY_LINE : "";
    // The output must hold at least one byte more than the first line and the recovery line
    // together. This also keeps the substr calls below in range.
    ASSERT_GT(run.out.size(), std::string(FAREWELL_FIRST_LINE).size() + after.size());
    // The credit lines end with an empty line; the one line about the kept
    // copy comes after them, and only when there is one.
    const std::string farewell = run.out.substr(0, run.out.size() - after.size());
    EXPECT_EQ(run.out.substr(farewell.size()), after) << run.out;
    // The output minus the recovery line must end in an empty line.
    EXPECT_EQ(farewell.substr(farewell.size() - 2), "\n\n") << run.out;
    // The first "\n\n" must also be the last two characters, so the credit text holds exactly one
    // empty line, at its end.
    EXPECT_EQ(farewell.find("\n\n"), farewell.size() - 2) << run.out;
}

// A copy of the runner in a folder of its own, without the files the build
// puts beside the runner: it finds them only where a test puts them.
struct LoneRunner {
    // The folder member is built before this body runs, so the copy has somewhere to go. That
    // folder is then the runner's own folder when it searches for files.
    LoneRunner() { fs::copy_file(headless_runner_path(), folder.path / "editor_headless"); }
    ProcessResult run_in(const fs::path& dir, const std::vector<std::string>& args) const
    {
        std::vector<std::string> command{(folder.path / "editor_headless").string()};
        command.insert(command.end(), args.begin(), args.end());
        return run_process(dir, command);
    }
    TempFolder folder;
};

// If the data folder holds the file, removing it from the working folder cannot make it missing,
// so those cases are skipped.
bool installed_kit_holds(const char* name) { return fs::exists(fs::path(KIT_DATA_DIR) / name); }

TEST(EditorRunner, StartUpFailuresPrintOneLineAndExitWithOne)
{
    struct Case {
        const char* name;
        const char* file;  // the data file at fault
        const char* expected;
    };
    const Case cases[] = {
        {"font missing", "STD.FNT", "Couldn't read STD.FNT!\n"},
        {"font short", "STD.FNT", "Couldn't read STD.FNT!\n"},
        {"font is a folder", "STD.FNT", "Couldn't read STD.FNT!\n"},
        {"tile sheet missing", "TILS.PCX", "Couldn't open .PCX file!\n"},
        {"tile sheet is no picture", "TILS.PCX", "Couldn't open .PCX file!\n"},
    };
    const LoneRunner runner;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        // Only the missing cases depend on the installed kit. In the damaged cases the runner
        // finds a file in the working folder first.
        const bool missing = name.ends_with("missing");
        if (missing && installed_kit_holds(c.file)) {
            std::printf("skipped \"%s\": an installed kit holds %s\n", c.name,
                        (fs::path(KIT_DATA_DIR) / c.file).c_str());
            continue;
        }
        TempFolder folder;
        copy_assets(folder.path);
        if (name == "font missing") {
            fs::remove(folder.path / "STD.FNT");
        } else if (name == "font short") {
            // This leaves the font one byte short of the 4098 bytes that the fixture's own check
            // asserts.
            fs::resize_file(folder.path / "STD.FNT", 4097);
        } else if (name == "font is a folder") {
            fs::remove(folder.path / "STD.FNT");
            fs::create_directory(folder.path / "STD.FNT");
        } else if (name == "tile sheet missing") {
            fs::remove(folder.path / "TILS.PCX");
        } else {
            // The font's bytes replace the tile sheet, so a file is present but it is no picture.
            fs::copy_file(folder.path / "STD.FNT", folder.path / "TILS.PCX", fs::copy_options::overwrite_existing);
        }
        // --png is given so the test can show that a failed start-up writes no picture.
        const RunnerResult run = runner.run_in(folder.path, {"--keys", "Esc", "--png", "shot.png"});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, c.expected);
        EXPECT_FALSE(fs::exists(folder.path / "shot.png"));
        // Where it looked, on the error output: all three folders in order,
        // and which file it used when one was there.
        const std::string looked = std::string(c.file) + ": looked in the working folder (" + folder.path.string() +
                                   "), " + KIT_DATA_DIR + " and " + runner.folder.path.string() + "; ";
        // The search order is the working folder, then KIT_DATA_DIR, then the runner's own folder.
        // A damaged file in the working folder ends the search there and is reported as used.
        EXPECT_EQ(run.err, looked + (missing ? "none of them holds it\n" : std::string("used ") + c.file + "\n"));
    }
}

TEST(EditorRunner, FindsItsFilesInTheWorkingFolderFirstThenBesideItself)
{
    // From an empty folder: the files built beside the runner, the same frame
    // as with copies of them in the working folder.
    TempFolder with_copies;
    copy_assets(with_copies.path);
    // d Space leaves a change that no file holds, so both runs end with the recovery line.
    expect_farewell(run_in(with_copies.path, {"--keys", "d Space", "--raw", "frame.raw"}), Unsaved::Kept);
    TempFolder empty;
    expect_farewell(run_in(empty.path, {"--keys", "d Space", "--raw", "frame.raw"}), Unsaved::Kept);
    // The empty folder's run uses the files beside the runner. Identical dumps show that it loaded
    // the same data as the copies.
    EXPECT_EQ(read_bytes(empty.path / "frame.raw"), read_bytes(with_copies.path / "frame.raw"));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(empty.path))
        left.push_back(entry.path().filename().string());
    // Only the requested dump is left, so the runner put no other file into the working folder.
    EXPECT_EQ(left, std::vector<std::string>{"frame.raw"});

    // A tile sheet of the level maker's own in the working folder wins over
    // the one beside the runner: here the same picture with other colours.
    TempFolder own;
    copy_assets(own.path);
    std::vector<std::uint8_t> sheet = read_bytes(own.path / "TILS.PCX");
    ASSERT_GT(sheet.size(), 768u);
    // A 256-colour PCX ends with its 768-byte palette. Inverting those bytes changes only the
    // colours, not the pixel indices.
    for (std::size_t i = sheet.size() - 768; i < sheet.size(); ++i)
        sheet[i] = static_cast<std::uint8_t>(255 - sheet[i]);
    std::ofstream(own.path / "TILS.PCX", std::ios::binary)
        .write(reinterpret_cast<const char*>(sheet.data()), static_cast<std::streamsize>(sheet.size()));
    // With STD.FNT removed, the font comes from beside the runner while TILS.PCX still comes from
    // the working folder.
    fs::remove(own.path / "STD.FNT");
    expect_farewell(run_in(own.path, {"--keys", "d Space", "--raw", "frame.raw"}), Unsaved::Kept);
    const std::vector<std::uint8_t> shown = read_bytes(own.path / "frame.raw");
    const std::vector<std::uint8_t> built = read_bytes(empty.path / "frame.raw");
    // The dump is 64000 index bytes (320 by 200) followed by a 768-byte palette.
    ASSERT_EQ(shown.size(), 64768u);
    for (std::size_t i = 0; i < 768; ++i)
        EXPECT_EQ(shown[64000 + i], sheet[sheet.size() - 768 + i] >> 2) << i;
    // The index bytes match the run with the built sheet, so only the palette changed.
    EXPECT_TRUE(std::equal(shown.begin(), shown.begin() + 64000, built.begin()));
}

TEST(EditorRunner, HelpAndVersionNeedNoFilesAndEndWithZero)
{
    TempFolder empty;
    // This runner has no data files anywhere, so success shows that --version and --help load
    // nothing.
    const LoneRunner runner;  // nothing to load anywhere, and none needed
    const ProcessResult version = runner.run_in(empty.path, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("skyvane-editor-headless ") + KIT_VERSION + "\n");
    EXPECT_EQ(version.err, "");

    // --help given after --keys still prints only the help, ends with 0 and runs no keys.
    const ProcessResult help = runner.run_in(empty.path, {"--keys", "Right", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("usage: editor_headless [--keys SCRIPT_TEXT]", 0), 0u) << help.out;
    for (const char* option : {"--keys", "--png", "--raw", "--every-frame", "--scale", "--recover", "--list-recovery",
                               "--discard-recovery", "--help", "--version"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    // end - start is a line's length without its newline, so each line may hold at most 79
    // characters.
    for (std::size_t start = 0, end; (end = help.out.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LT(end - start, 80u) << help.out.substr(start, end - start);
    EXPECT_TRUE(fs::is_empty(empty.path));
}

TEST(EditorRunner, EscapeAndRunningOutOfKeysBothSayFarewell)
{
    // Running out of keys is the window closing: also inside a prompt.
    for (const char* script : {"Esc", "Right Right ext:0x1B", "", "F1 \"half a tit\"", "F2 \"NA\""}) {
        SCOPED_TRACE(script);
        TempFolder folder;
        copy_assets(folder.path);
        expect_farewell(run_in(folder.path, {"--keys", script}));
    }
}

TEST(EditorRunner, ScriptFileAndBadScripts)
{
    TempFolder folder;
    copy_assets(folder.path);
    // A lone argument is read as a script file. F2 with a name and Enter saves the level as
    // SAVED.OBJ, so nothing is left unsaved at Esc.
    std::ofstream(folder.path / "keys.txt") << "# paint and save\nd Space\nF2 \"SAVED\" Enter\nEsc\n";
    expect_farewell(run_in(folder.path, {"keys.txt"}));
    EXPECT_TRUE(fs::exists(folder.path / "SAVED.OBJ"));

    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"--keys", "Right Sideways"},
                                                                                      {"--keys", "\"open"},
                                                                                      {"--keys", "Right*x"},
                                                                                      {"no-such-file.txt"},
                                                                                      {"--scale", "0"},
                                                                                      {"--png"},
                                                                                      {"--bogus"}}) {
        // Each bad command line must end with 2, print nothing on standard output and print
        // something on the error output.
        const RunnerResult run = run_in(folder.path, args);
        EXPECT_EQ(run.status, 2) << args[0];
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err, "");
    }
}

// Pillow reads the PNG; its indices and palette must be the raw dump's.
TEST(EditorRunner, PngAndRawHoldTheSameLastFrame)
{
    TempFolder folder;
    copy_assets(folder.path);
    expect_farewell(run_in(folder.path, {"--keys", "s d Right*3 Space Down", "--png", "last.png", "--raw", "last.raw"}),
                    Unsaved::Kept);
    const std::vector<std::uint8_t> raw = read_bytes(folder.path / "last.raw");
    // The dump is 320 by 200 index bytes, then 256 palette entries of three bytes each.
    ASSERT_EQ(raw.size(), 64000u + 768u);
    // Stage cursor at column 3, row 1, in colour 13; picker cursor on tile 11.
    EXPECT_EQ(raw[8 * 320 + 24], 13);
    EXPECT_EQ(raw[15 * 320 + 31], 13);
    EXPECT_EQ(raw[8 * 320 + 158], 12);

    // The Python script writes the image's indices and its first 768 palette bytes to two files,
    // then prints the width and height.
    const std::string script =
        "import sys\n"
        "from PIL import Image\n"
        "im = Image.open(sys.argv[1])\n"
        "assert im.mode == 'P', im.mode\n"
        "open(sys.argv[2], 'wb').write(bytes(im.getdata()))\n"
        "open(sys.argv[3], 'wb').write(bytes(im.getpalette()[:768]))\n"
        "print(im.size[0], im.size[1])\n";
    std::ofstream(folder.path / "read.py") << script;
    for (const char* scale : {"1", "2"}) {
        SCOPED_TRACE(scale);
        // The same keys run again at each scale, so last.png should show the frame held in
        // last.raw from the first run.
        run_in(folder.path, {"--keys", "s d Right*3 Space Down", "--png", "last.png", "--scale", scale});
        const std::string command = "cd " + shell_quoted(folder.path.string()) +
                                    " && /usr/bin/python3 read.py last.png px.bin pal.bin > size.txt";
        ASSERT_EQ(std::system(command.c_str()), 0);
        const int n = std::atoi(scale);
        // Scale n multiplies both sides, so scale 2 gives 640 by 400.
        EXPECT_EQ(text_of(folder.path / "size.txt"), std::to_string(320 * n) + " " + std::to_string(200 * n) + "\n");
        const std::vector<std::uint8_t> pixels = read_bytes(folder.path / "px.bin");
        ASSERT_EQ(pixels.size(), 64000u * n * n);
        // Each source pixel is repeated n by n times. At scale 2, picture pixel (5, 3) comes from
        // raw pixel (2, 1).
        for (int y = 0; y < 200 * n; ++y)
            for (int x = 0; x < 320 * n; ++x)
                ASSERT_EQ(pixels[y * 320 * n + x], raw[(y / n) * 320 + x / n]) << x << ", " << y;
        const std::vector<std::uint8_t> palette = read_bytes(folder.path / "pal.bin");
        ASSERT_EQ(palette.size(), 768u);
        for (int i = 0; i < 768; ++i) {
            const int six = raw[64000 + i];
            // Six bits widen to eight by copying the top two bits to the bottom: 63 gives 252 | 3
            // = 255, and 0 stays 0.
            EXPECT_EQ(palette[i], (six << 2) | (six >> 4)) << i;
        }
    }
}

TEST(EditorRunner, EveryFrameWritesNumberedPictures)
{
    TempFolder folder;
    copy_assets(folder.path);
    // Three turns, then the title prompt's two frames before the keys run out.
    expect_farewell(run_in(folder.path, {"--keys", "Right Right F1 \"A\"", "--every-frame", "--raw", "f.raw"}));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.path))
        if (entry.path().extension() == ".raw")
            names.push_back(entry.path().filename().string());
    // Directory order is not specified, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    const std::vector<std::string> expected = {"f-0001.raw", "f-0002.raw", "f-0003.raw", "f-0004.raw", "f-0005.raw"};
    EXPECT_EQ(names, expected);
    const std::vector<std::uint8_t> first = read_bytes(folder.path / "f-0001.raw");
    const std::vector<std::uint8_t> second = read_bytes(folder.path / "f-0002.raw");
    ASSERT_EQ(first.size(), 64768u);
    // Pixel 0 is the top-left border pixel of the stage cursor at column 0.
    EXPECT_EQ(first[0], 13);   // stage cursor at column 0
    // One cell to the right puts that border pixel 8 pixels further, at x 8.
    EXPECT_EQ(second[8], 13);  // then at column 1
}

}  // namespace
