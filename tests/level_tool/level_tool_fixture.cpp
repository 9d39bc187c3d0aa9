/*
 * Test helpers for the level tool. They split output into lines and run programs as child
 * processes, with stdin from /dev/null, stdout and stderr sent to files, and chosen environment
 * changes; they also read pictures through Python's Pillow. LevelToolTest::SetUp must run first,
 * because it sets root, tool, dir and scratch, which every other member uses. run_tool runs the
 * tool inside dir with TMPDIR pointed at scratch, run_editor drives the headless editor from a key
 * script, and snapshot or listing show what ended up in dir.
 */
#include "tests/level_tool/level_tool_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Splits on '\n' with getline: "a\n\nb\n" gives "a", "", "b", because a trailing newline adds no
// empty last line, and empty text gives no lines.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

namespace {

// Runs argv in folder with stdout and stderr into files; the status as a shell gives it.
int run_process(const std::vector<std::string>& argv, const fs::path& folder, const fs::path& out, const fs::path& err,
                const std::vector<std::pair<std::string, std::string>>& env)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        // A process group of its own, as a shell's job: a signal to the
        // group, as Ctrl+C sends it, reaches the program and its children only.
        ::setpgid(0, 0);
        // Stdin comes from /dev/null, so a program that reads input gets end of file at once.
        const int in_fd = ::open("/dev/null", O_RDONLY);
        // Both files are opened with O_APPEND, so when out and err are the same path, as in
        // run_editor, the two streams add to each other instead of overwriting at separate
        // offsets. Only out is truncated.
        const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
        const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        // 125 marks a child that could not set itself up, apart from 127 for a failed execv.
        if (in_fd < 0 || out_fd < 0 || err_fd < 0)
            ::_exit(125);
        ::dup2(in_fd, STDIN_FILENO);
        ::dup2(out_fd, STDOUT_FILENO);
        ::dup2(err_fd, STDERR_FILENO);
        // An empty value removes the variable instead of setting it to "".
        for (const auto& [name, value] : env) {
            if (value.empty())
                ::unsetenv(name.c_str());
            else
                ::setenv(name.c_str(), value.c_str(), 1);
        }
        // The folder change comes after the opens, so relative out and err paths are taken from
        // the parent's working folder.
        if (::chdir(folder.c_str()) != 0)
            ::_exit(125);
        // execv does not search PATH, so words[0] must be a path to the program.
        std::vector<char*> words;
        for (const std::string& word : argv)
            words.push_back(const_cast<char*>(word.c_str()));
        words.push_back(nullptr);
        ::execv(words[0], words.data());
        ::_exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return -1;
    // A child killed by a signal gives 128 plus its number, as a shell does; SIGKILL, 9, gives
    // 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

int run_quietly(const std::vector<std::string>& argv, const fs::path& folder,
                const std::vector<std::pair<std::string, std::string>>& env)
{
    return run_process(argv, folder, "/dev/null", "/dev/null", env);
}

// Pixels are written only for palette mode 'P' and are empty otherwise. The palette is cut or
// zero-padded to 768 bytes, 256 RGB entries.
PillowPicture read_with_pillow(const fs::path& picture)
{
    const ScratchFolder scratch_folder("pillow");
    const fs::path& folder = scratch_folder.path();
    std::ofstream(folder / "read.py") << "import sys\n"
                                         "from PIL import Image\n"
                                         "im = Image.open(sys.argv[1])\n"
                                         "im.load()\n"
                                         "open('pixels', 'wb').write(bytes(im.getdata()) if im.mode == 'P' else b'')\n"
                                         "palette = im.getpalette() or []\n"
                                         "open('palette', 'wb').write(bytes(palette[:768]).ljust(768, b'\\0'))\n"
                                         "open('size', 'w').write('%d %d %s' % (im.size[0], im.size[1], im.mode))\n";
    PillowPicture read;
    EXPECT_EQ(run_quietly({"/usr/bin/python3", "read.py", fs::absolute(picture).string()}, folder), 0) << picture;
    std::istringstream(read_text(folder / "size")) >> read.width >> read.height >> read.mode;
    read.pixels = read_bytes(folder / "pixels");
    read.palette = read_bytes(folder / "palette");
    return read;
}

void LevelToolTest::SetUp()
{
    root = folder.path();
    tool = LEVEL_TOOL_PATH;
    dir = root / "levels";
    fs::create_directory(dir);
    scratch = root / "tmp";
    fs::create_directory(scratch);
}

ToolRun LevelToolTest::run_tool(const std::vector<std::string>& args,
                                const std::vector<std::pair<std::string, std::string>>& env) const
{
    std::vector<std::string> argv = run_as;
    argv.push_back(tool.string());
    argv.insert(argv.end(), args.begin(), args.end());
    // Pairs are applied in order, so a caller's own TMPDIR pair overrides this one, or removes it
    // when its value is empty.
    std::vector<std::pair<std::string, std::string>> with_scratch = {{"TMPDIR", scratch.string()}};
    with_scratch.insert(with_scratch.end(), env.begin(), env.end());
    return run_program(argv, dir, with_scratch);
}

ToolRun LevelToolTest::run_program(const std::vector<std::string>& argv, const fs::path& folder,
                                   const std::vector<std::pair<std::string, std::string>>& env) const
{
    const fs::path out = root / "tool.out";
    const fs::path err = root / "tool.err";
    // err is never truncated on open, so removing both files keeps one run's output out of the
    // next.
    ToolRun run{run_process(argv, folder, out, err, env), read_text(out), read_text(err)};
    fs::remove(out);
    fs::remove(err);
    return run;
}

void LevelToolTest::run_editor(const std::string& script, fs::path folder, const std::vector<std::string>& extra) const
{
    if (folder.empty())
        folder = dir;
    std::vector<fs::path> copied;
    // Only assets missing from the folder are copied, and only those are removed afterwards, so
    // files already there are left as they were.
    for (const char* asset : {FONT_FILE, TILE_SHEET_FILE}) {
        if (fs::exists(folder / asset))
            continue;
        fs::copy_file(built_assets_folder() / asset, folder / asset);
        copied.push_back(folder / asset);
    }
    const fs::path keys = root / "keys.txt";
    std::ofstream(keys) << script;
    const fs::path out = root / "editor.out";
    std::vector<std::string> argv = {EDITOR_HEADLESS_PATH, keys.string()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    EXPECT_EQ(run_process(argv, folder, out, out, {}), 0) << read_text(out);
    for (const fs::path& asset : copied)
        fs::remove(asset);
    fs::remove(keys);
    fs::remove(out);
}

void LevelToolTest::use_lone_tool()
{
    const fs::path alone = root / "alone";
    fs::create_directories(alone);
    // Overwriting lets this be called more than once in a test.
    fs::copy_file(LEVEL_TOOL_PATH, alone / "skyvane-level", fs::copy_options::overwrite_existing);
    tool = alone / "skyvane-level";
}

fs::path LevelToolTest::write_script(const std::string& name, const std::string& body) const
{
    const fs::path path = root / name;
    std::ofstream(path) << "#!/bin/sh\n" << body;
    // The owner needs execute permission so the script can be run as a program.
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    return path;
}

FolderSnapshot LevelToolTest::snapshot() const
{
    FolderSnapshot files;
    // Folders are entered too and map to empty Bytes, so their names show up; names are relative
    // to dir with '/' separators.
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string name = entry.path().lexically_relative(dir).generic_string();
        files[name] = entry.is_regular_file() ? read_bytes(entry.path()) : Bytes{};
    }
    return files;
}

std::vector<std::string> LevelToolTest::listing() const
{
    std::vector<std::string> names;
    for (const auto& [name, bytes] : snapshot())
        names.push_back(name);
    return names;
}
