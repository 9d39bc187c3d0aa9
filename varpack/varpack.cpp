// VARPACK -- wraps any file into a TI-85/TI-86 string variable file.
//   VARPACK infile [type] [description words ...]
//   VARPACK --help | --version    (alone; a file of that name is ./--help)
// The level build's batch file runs it as "VARPACK CASTLE.BIN 86 Skyvane level file".
// The usage text and the "Can't open" and "Can't create" messages end with
// status 0, as they always have; a file it cannot convert correctly, and any
// failure while reading or writing, end with status 1 and leave no output behind.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "kit_info.h"
#include "varpack/string_var_file.h"

namespace {

constexpr std::size_t READ_CHUNK = 65536;

void say(const std::string& line)
{
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
}

constexpr const char* INSTALLED_NAME = "varpack";

void print_help(const std::string& name)
{
    say("Usage: " + name + " <infile> [type] [<description words>]");
    say("       " + name + " --help | --version");
    say("");
    say("Wraps any file, byte for byte, into a TI-85 or TI-86 string variable file");
    say("that calculator link software can send to the calculator.");
    say("");
    say(" infile       the file to wrap; the output goes beside it, named after it up");
    say("              to its first point: levels/CASTLE.BIN gives levels/CASTLE.86s");
    say("              holding the variable CASTLE");
    say(" type         exactly 86 makes a TI-86 file (.86s); anything else, or nothing,");
    say("              a TI-85 file (.85s). The second word is always the type.");
    say(" description  every word from the third on, each followed by a space, is the");
    say("              file's comment; its first 42 characters are kept");
    say("");
    say("It prints \"Converting done\" on success. A missing input and an output that");
    say("cannot be created are reported with status 0; a name or a size that no");
    say("calculator string can hold, and a failed write, with status 1.");
    say("A file named --help or --version is given as ./--help or ./--version.");
}

std::string quoted(std::string_view name) { return "'" + std::string(name) + "'"; }

// Each word from the third on, followed by one space.
std::string build_description(int argc, char** argv)
{
    const std::vector<std::string_view> words(argv + std::min(argc, 3), argv + argc);
    return description_of(words);
}

// Where the file name starts: the output is written beside the input.
std::size_t file_name_start(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

// Reads the whole input, but never more than limit + 1 bytes: one byte past
// the limit is enough to refuse it. Returns false with errno on a read error.
bool read_all(int fd, std::size_t limit, std::size_t expected, std::vector<std::uint8_t>& data)
{
    data.resize(std::min(expected, limit) + 1);
    std::size_t used = 0;
    for (;;) {
        if (used == data.size()) {
            if (used > limit)
                break;
            data.resize(std::min(used + READ_CHUNK, limit + 1));
        }
        const ssize_t got = ::read(fd, data.data() + used, data.size() - used);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            break;
        used += static_cast<std::size_t>(got);
    }
    data.resize(used);
    return true;
}

bool write_all(int fd, const std::vector<std::uint8_t>& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

int refuse(const std::string& line)
{
    say(line);
    return 1;
}

// A failure after the output was created: the half-written file must not stay.
int abandon_output(const std::string& what, const std::string& output, int error)
{
    std::string line = "Can't " + what + " " + quoted(output) + ": " + std::strerror(error);
    if (::unlink(output.c_str()) == 0) {
        line += " (the partial file was removed)";
    } else {
        line += std::string(" (and the partial file could not be removed: ") + std::strerror(errno) + ")";
    }
    return refuse(line);
}

int convert(const std::string& input, int type, const std::string& description)
{
    const int in = ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (in < 0 || ::fstat(in, &info) != 0 || S_ISDIR(info.st_mode)) {
        if (in >= 0)
            ::close(in);
        say("Can't open " + quoted(input) + "!");
        return 0;
    }

    StringVarFile file;
    file.type = type;
    file.comment = make_comment(description);
    file.name = variable_name_of(input);
    if (file.name.empty() || file.name.size() > MAX_NAME_LENGTH) {
        ::close(in);
        const std::string why =
            file.name.empty() ? "its name has nothing before the first point to name the variable"
                              : "the variable name " + quoted(file.name) + " has " + std::to_string(file.name.size()) +
                                    " characters, the calculators hold at most " + std::to_string(MAX_NAME_LENGTH);
        return refuse("Can't convert " + quoted(input) + ": " + why);
    }

    const std::size_t limit = max_string_bytes(file.name.size());
    const bool regular = S_ISREG(info.st_mode);
    std::size_t size = regular ? static_cast<std::size_t>(info.st_size) : 0;
    if (size <= limit) {
        const bool read_ok = read_all(in, limit, size, file.data);
        const int read_error = errno;
        if (!read_ok) {
            ::close(in);
            return refuse("Can't read " + quoted(input) + ": " + std::strerror(read_error));
        }
        size = std::max(size, file.data.size());
    }
    ::close(in);
    if (size > limit) {
        const std::string has = regular ? std::to_string(size) : "more than " + std::to_string(limit);
        return refuse("Can't convert " + quoted(input) + ": it has " + has + " bytes, a string named " +
                      quoted(file.name) + " holds at most " + std::to_string(limit));
    }

    // Written beside the input. The input is read in full first, so an output
    // that replaces the input itself still gets its whole content.
    const std::string output = input.substr(0, file_name_start(input)) + file.name + std::string(extension_of(type));
    const std::vector<std::uint8_t> bytes = encode_string_var_file(file);
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0) {
        say("Can't create " + quoted(output) + "!");
        return 0;
    }
    if (!write_all(out, bytes)) {
        const int error = errno;
        ::close(out);
        return abandon_output("write", output, error);
    }
    if (::close(out) != 0)
        return abandon_output("close", output, errno);

    say("Converting done");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    say("");
    say("VARPACK    a file into a calculator string, for Skyvane level makers");
    say("");
    if (argc < 2) {
        say("Usage: VARPAKR <infile> [type] [<file description>]");
        say("");
        say(" type   85 [Default] or 86");
        return 0;
    }
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        const char* slash = std::strrchr(argv[0], '/');
        print_help(slash != nullptr ? slash + 1 : argv[0]);
        return 0;
    }
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        say(std::string(INSTALLED_NAME) + " " + KIT_VERSION);
        return 0;
    }
    const int type = argc > 2 && std::string_view(argv[2]) == "86" ? 86 : 85;
    return convert(argv[1], type, build_description(argc, argv));
}
