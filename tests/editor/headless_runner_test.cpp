// The headless runner as a process: start-up failures, the farewell, and the
// pictures it writes (read back with Pillow, an outside PNG reader).
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/wait.h>

#include "tests/editor/editor_fixture.h"

namespace {

namespace fs = std::filesystem;

struct RunnerResult {
    int status;
    std::string out;
    std::string err;
};

std::string text_of(const fs::path& file)
{
    const std::vector<std::uint8_t> bytes = read_bytes(file);
    return {bytes.begin(), bytes.end()};
}

// A shell word in single quotes.
std::string quoted(const std::string& word)
{
    std::string out = "'";
    for (const char c : word)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

RunnerResult run_in(const fs::path& dir, const std::vector<std::string>& args)
{
    std::string command = "cd " + quoted(dir.string()) + " && " + quoted(headless_runner_path());
    for (const std::string& arg : args)
        command += " " + quoted(arg);
    command += " </dev/null >stdout.txt 2>stderr.txt";
    const int raw = std::system(command.c_str());
    RunnerResult run{WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw), text_of(dir / "stdout.txt"),
            text_of(dir / "stderr.txt")};
    fs::remove(dir / "stdout.txt");
    fs::remove(dir / "stderr.txt");
    return run;
}

constexpr const char* FAREWELL_FIRST_LINE = "Thanks for using the Skyvane level editor!\n";

void expect_farewell(const RunnerResult& run)
{
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind(FAREWELL_FIRST_LINE, 0), 0u) << run.out;
    EXPECT_GT(run.out.size(), std::string(FAREWELL_FIRST_LINE).size());
    // The credit lines end with an empty line.
    EXPECT_EQ(run.out.substr(run.out.size() - 2), "\n\n") << run.out;
    EXPECT_EQ(run.out.find("\n\n"), run.out.size() - 2) << run.out;
}

TEST(EditorRunner, StartUpFailuresPrintOneLineAndExitWithOne)
{
    struct Case {
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"font missing", "Couldn't read STD.FNT!\n"},
        {"font short", "Couldn't read STD.FNT!\n"},
        {"font is a folder", "Couldn't read STD.FNT!\n"},
        {"tile sheet missing", "Couldn't open .PCX file!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        copy_assets(folder.path);
        const std::string name = c.name;
        if (name == "font missing") {
            fs::remove(folder.path / "STD.FNT");
        } else if (name == "font short") {
            fs::resize_file(folder.path / "STD.FNT", 4097);
        } else if (name == "font is a folder") {
            fs::remove(folder.path / "STD.FNT");
            fs::create_directory(folder.path / "STD.FNT");
        } else {
            fs::remove(folder.path / "TILS.PCX");
        }
        const RunnerResult run = run_in(folder.path, {"--keys", "Esc", "--png", "shot.png"});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, c.expected);
        EXPECT_FALSE(fs::exists(folder.path / "shot.png"));
    }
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
    std::ofstream(folder.path / "keys.txt") << "# paint and save\nd Space\nF2 \"SAVED\" Enter\nEsc\n";
    expect_farewell(run_in(folder.path, {"keys.txt"}));
    EXPECT_TRUE(fs::exists(folder.path / "SAVED.OBJ"));

    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--keys", "Right Sideways"}, {"--keys", "\"open"}, {"--keys", "Right*x"}, {"no-such-file.txt"},
             {"--scale", "0"}, {"--png"}, {"--bogus"}}) {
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
    expect_farewell(run_in(folder.path, {"--keys", "s d Right*3 Space Down", "--png", "last.png", "--raw", "last.raw"}));
    const std::vector<std::uint8_t> raw = read_bytes(folder.path / "last.raw");
    ASSERT_EQ(raw.size(), 64000u + 768u);
    // Stage cursor at column 3, row 1, in colour 13; picker cursor on tile 11.
    EXPECT_EQ(raw[8 * 320 + 24], 13);
    EXPECT_EQ(raw[15 * 320 + 31], 13);
    EXPECT_EQ(raw[8 * 320 + 158], 12);

    const std::string script = "import sys\n"
                               "from PIL import Image\n"
                               "im = Image.open(sys.argv[1])\n"
                               "assert im.mode == 'P', im.mode\n"
                               "open(sys.argv[2], 'wb').write(bytes(im.getdata()))\n"
                               "open(sys.argv[3], 'wb').write(bytes(im.getpalette()[:768]))\n"
                               "print(im.size[0], im.size[1])\n";
    std::ofstream(folder.path / "read.py") << script;
    for (const char* scale : {"1", "2"}) {
        SCOPED_TRACE(scale);
        run_in(folder.path, {"--keys", "s d Right*3 Space Down", "--png", "last.png", "--scale", scale});
        const std::string command = "cd " + quoted(folder.path.string()) +
                                    " && /usr/bin/python3 read.py last.png px.bin pal.bin > size.txt";
        ASSERT_EQ(std::system(command.c_str()), 0);
        const int n = std::atoi(scale);
        EXPECT_EQ(text_of(folder.path / "size.txt"), std::to_string(320 * n) + " " + std::to_string(200 * n) + "\n");
        const std::vector<std::uint8_t> pixels = read_bytes(folder.path / "px.bin");
        ASSERT_EQ(pixels.size(), 64000u * n * n);
        for (int y = 0; y < 200 * n; ++y)
            for (int x = 0; x < 320 * n; ++x)
                ASSERT_EQ(pixels[y * 320 * n + x], raw[(y / n) * 320 + x / n]) << x << ", " << y;
        const std::vector<std::uint8_t> palette = read_bytes(folder.path / "pal.bin");
        ASSERT_EQ(palette.size(), 768u);
        for (int i = 0; i < 768; ++i) {
            const int six = raw[64000 + i];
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
    std::sort(names.begin(), names.end());
    const std::vector<std::string> expected = {"f-0001.raw", "f-0002.raw", "f-0003.raw", "f-0004.raw",
                                               "f-0005.raw"};
    EXPECT_EQ(names, expected);
    const std::vector<std::uint8_t> first = read_bytes(folder.path / "f-0001.raw");
    const std::vector<std::uint8_t> second = read_bytes(folder.path / "f-0002.raw");
    ASSERT_EQ(first.size(), 64768u);
    EXPECT_EQ(first[0], 13);      // stage cursor at column 0
    EXPECT_EQ(second[8], 13);     // then at column 1
}

}  // namespace
