// headless_runner.cpp -- the editor on the headless host: keys from a script,
// frames written as PNG pictures and raw dumps. Runs in the current folder,
// like the editor itself, and finds STD.FNT and TILS.PCX as the editor does.
//
//   editor_headless [--keys SCRIPT_TEXT] [--png FILE] [--raw FILE]
//                   [--every-frame] [--scale N] [--recover [N]]
//                   [SCRIPT_FILE]
//   editor_headless --list-recovery | --discard-recovery N|all
//   editor_headless --help | --version
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/recovery_commands.h"
#include "gfx/frame_buffer.h"
#include "kit_info.h"
#include "lib/key_script.h"
#include "lib/png_writer.h"
#include "platform/host_headless.h"

namespace {

struct Options {
    std::string png_path;
    std::string raw_path;
    bool every_frame = false;
    int scale = 1;
    RecoverRequest recover;
    bool list_recovery = false;
    std::string discard_recovery;  // empty: none asked
};

Options options;

constexpr const char* INSTALLED_NAME = "skyvane-editor-headless";
// As it was started: editor_headless in the build folder, or its installed name.
std::string program_name = "editor_headless";

void print_usage(std::FILE* out)
{
    const char* name = program_name.c_str();
    const int indent = static_cast<int>(program_name.size()) + 8;
    std::fprintf(out,
                 "usage: %s [--keys SCRIPT_TEXT] [--png FILE] [--raw FILE]\n"
                 "%*s[--every-frame] [--scale N] [--recover [N]]\n"
                 "%*s[SCRIPT_FILE]\n",
                 name, indent, "", indent, "");
    if (out == stdout)
        std::fprintf(out,
                     "       %s --list-recovery | --discard-recovery N|all\n"
                     "       %s --help | --version\n",
                     name, name);
}

void print_help()
{
    print_usage(stdout);
    std::fputs(
        "\n"
        "The Skyvane level editor without a window: keys come from a key script, and\n"
        "the frames it showed are written as pictures. It works in the current folder\n"
        "and finds STD.FNT and TILS.PCX as the editor does.\n"
        "\n"
        "  SCRIPT_FILE, --keys TEXT  the keys, from a file and/or the command line\n"
        "  --png FILE                the last frame as an indexed-colour PNG\n"
        "  --raw FILE                the last frame: 64,000 palette indices, then the\n"
        "                            768 bytes of the palette (0-63 each)\n"
        "  --every-frame             every frame instead, numbered: shot-0001.png, ...\n"
        "  --scale N                 PNG pixels N x N (1-8)\n"
        "  --recover [N]             start with the unsaved changes of recovery copy N\n"
        "                            of this folder (1, the newest, when left out),\n"
        "                            as the editor does\n"
        "  --list-recovery           list this folder's recovery copies, newest first;\n"
        "                            status 1 when there are none\n"
        "  --discard-recovery N|all  remove copy N, or all of them, showing each first\n"
        "  --help                    show this text and end\n"
        "  --version                 show the version and end\n"
        "\n"
        "When the keys run out the editor ends as when its window is closed: farewell,\n"
        "status 0; unsaved changes stay in the recovery copy. A start-up failure, or\n"
        "--recover without a sound copy, gives status 1, a bad command line or script 2.\n"
        "Key scripts: tokens such as a, Space, F2, Right*15, \"text\", 0x41, ext:0x73;\n"
        "# starts a comment.\n",
        stdout);
}

// An indexed-colour PNG of the frame, each pixel scale x scale, the DAC's
// 6-bit intensities widened to 8 bits.
Result<void> write_png(const std::string& path, const HeadlessFrame& frame)
{
    const PngPalette palette = widen_dac_palette(frame.dac.data());
    return write_indexed_png(path, {frame.pixels.data(), SCREEN_WIDTH, SCREEN_HEIGHT, palette}, options.scale);
}

// The 64,000 palette indices of display memory, then the 768 DAC bytes.
bool write_raw(const std::string& path, const HeadlessFrame& frame)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(frame.pixels.data()), static_cast<std::streamsize>(frame.pixels.size()));
    file.write(reinterpret_cast<const char*>(frame.dac.data()), static_cast<std::streamsize>(frame.dac.size()));
    return static_cast<bool>(file);
}

// "shot.png" and frame 3 give "shot-0003.png".
std::string numbered(const std::string& path, std::size_t number)
{
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "-%04zu", number);
    const auto dot = path.rfind('.');
    const auto slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + suffix;
    return path.substr(0, dot) + suffix + path.substr(dot);
}

void write_frame(const HeadlessFrame& frame, const std::string& png_path, const std::string& raw_path)
{
    if (!png_path.empty()) {
        if (const Result<void> written = write_png(png_path, frame); !written)
            std::fprintf(stderr, "editor_headless: cannot write %s: %s\n", png_path.c_str(), written.why().c_str());
    }
    if (!raw_path.empty() && !write_raw(raw_path, frame))
        std::fprintf(stderr, "editor_headless: cannot write %s\n", raw_path.c_str());
}

// After the editor's farewell: Escape, or the script running out (even inside a prompt).
void write_frames()
{
    const std::vector<HeadlessFrame>& frames = headless_frames();
    if (frames.empty())
        return;
    if (!options.every_frame) {
        write_frame(frames.back(), options.png_path, options.raw_path);
        return;
    }
    for (std::size_t i = 0; i < frames.size(); ++i)
        write_frame(frames[i], options.png_path.empty() ? "" : numbered(options.png_path, i + 1),
                    options.raw_path.empty() ? "" : numbered(options.raw_path, i + 1));
}

// The whole file, or nothing when it cannot be read.
std::optional<std::string> read_file(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// What the command line asks for.
enum class Request {
    run,       // run the editor on the script
    answered,  // --help or --version said it all
    refused,   // something wrong, already said on the error output
};

// Options and the key script from the command line.
Request read_command_line(int argc, char** argv, std::string& script)
{
    if (argc > 0)
        program_name = std::filesystem::path(argv[0]).filename().string();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--help") {
            print_help();
            return Request::answered;
        }
        if (arg == "--version") {
            std::printf("%s %s\n", INSTALLED_NAME, KIT_VERSION);
            return Request::answered;
        }
        if (arg == "--keys" && has_value) {
            script += '\n';
            script += argv[++i];
        } else if (arg == "--png" && has_value) {
            options.png_path = argv[++i];
        } else if (arg == "--raw" && has_value) {
            options.raw_path = argv[++i];
        } else if (arg == "--scale" && has_value) {
            options.scale = std::atoi(argv[++i]);
            if (options.scale < 1 || options.scale > 8) {
                print_usage(stderr);
                return Request::refused;
            }
        } else if (arg == "--every-frame") {
            options.every_frame = true;
        } else if (arg == "--recover") {
            options.recover.recover = true;
            // A number right after it is the copy's, not a script file.
            if (has_value)
                if (const std::optional<int> number = parse_copy_number(argv[i + 1])) {
                    options.recover.number = *number;
                    ++i;
                }
        } else if (arg == "--list-recovery") {
            options.list_recovery = true;
        } else if (arg == "--discard-recovery" && has_value && is_copy_choice(argv[i + 1])) {
            options.discard_recovery = argv[++i];
        } else if (!arg.empty() && arg[0] != '-') {
            const std::optional<std::string> text = read_file(arg);
            if (!text) {
                std::fprintf(stderr, "editor_headless: cannot read %s\n", arg.c_str());
                return Request::refused;
            }
            script += '\n';
            script += *text;
        } else {
            print_usage(stderr);
            return Request::refused;
        }
    }
    return Request::run;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string script;
    switch (read_command_line(argc, argv, script)) {
    case Request::answered: return 0;
    case Request::refused: return 2;
    case Request::run: break;
    }
    if (options.list_recovery)
        return list_recovery(program_name);
    if (!options.discard_recovery.empty())
        return discard_recovery(program_name, options.discard_recovery);
    std::vector<HostEvent> keys;
    std::string error;
    if (!parse_key_script(script, keys, error)) {
        std::fprintf(stderr, "editor_headless: %s\n", error.c_str());
        return 2;
    }
    headless_reset();
    headless_keep_all_frames(options.every_frame);
    push_script_keys(keys);
    // When the script runs out the editor ends as when its window is closed.
    const auto editor = std::make_unique<Editor>();
    const RecoverySetUp recovery = set_up_recovery(editor->work, options.recover, program_name);
    std::fputs(recovery.line.c_str(), stderr);
    if (!recovery.go_on)
        return 1;
    if (!run_editor(*editor))
        return 1;
    write_frames();
    return 0;
}
