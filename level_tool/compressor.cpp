#include "level_tool/compressor.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace fs = std::filesystem;

namespace {

bool is_executable_file(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string in_quotes(std::string_view text) { return "'" + std::string(text) + "'"; }

// The search path when the environment has none.
std::string default_search_path() {
    const std::size_t size = ::confstr(_CS_PATH, nullptr, 0);
    if (size == 0) return "/usr/bin:/bin";
    std::string path(size, '\0');
    ::confstr(_CS_PATH, path.data(), size);
    path.resize(size - 1);
    return path;
}

// Writes all of it, as the child's last word before it ends.
void tell_parent(int fd, int error) {
    const ssize_t ignored = ::write(fd, &error, sizeof error);
    (void)ignored;
}

}  // namespace

CompressorChoice find_compressor(const std::optional<std::string>& option, const char* variable_value,
                                 const char* search_path) {
    std::string chosen = DEFAULT_COMPRESSOR;
    std::string source = std::string("the default ") + DEFAULT_COMPRESSOR;
    if (option) {
        chosen = *option;
        source = "--compressor";
    } else if (variable_value && *variable_value) {
        chosen = variable_value;
        source = COMPRESSOR_VARIABLE;
    }
    if (chosen.empty()) return {"", "no compressor: " + source + " is empty"};

    if (chosen.find('/') != std::string::npos) {
        const fs::path path = fs::absolute(chosen);
        if (!fs::exists(path)) return {"", "no compressor: " + in_quotes(chosen) + " (from " + source + ") does not exist"};
        if (!is_executable_file(path))
            return {"", "no compressor: " + in_quotes(chosen) + " (from " + source + ") is not an executable file"};
        return {path.lexically_normal().string(), ""};
    }

    const std::string path_list = search_path ? search_path : default_search_path();
    std::size_t at = 0;
    for (;;) {
        const std::size_t colon = path_list.find(':', at);
        const std::string entry = path_list.substr(at, colon == std::string::npos ? std::string::npos : colon - at);
        const fs::path candidate = fs::absolute(fs::path(entry.empty() ? "." : entry) / chosen);
        if (is_executable_file(candidate)) return {candidate.lexically_normal().string(), ""};
        if (colon == std::string::npos) break;
        at = colon + 1;
    }
    return {"", "no compressor: " + in_quotes(chosen) + " (from " + source +
                    ") is not on the PATH; name one with --compressor or " + COMPRESSOR_VARIABLE};
}

namespace {

// Ctrl+C and Ctrl+\ ignored for as long as it lives; the old handling kept
// for the child to take back.
class TerminalSignalsIgnored {
public:
    TerminalSignalsIgnored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGINT, &ignore, &old_interrupt_);
        ::sigaction(SIGQUIT, &ignore, &old_quit_);
    }
    ~TerminalSignalsIgnored() { restore(); }
    TerminalSignalsIgnored(const TerminalSignalsIgnored&) = delete;
    TerminalSignalsIgnored& operator=(const TerminalSignalsIgnored&) = delete;
    void restore() const {
        ::sigaction(SIGINT, &old_interrupt_, nullptr);
        ::sigaction(SIGQUIT, &old_quit_, nullptr);
    }

private:
    struct sigaction old_interrupt_ {};
    struct sigaction old_quit_ {};
};

}  // namespace

ProgramRun run_program(const std::string& program, const std::vector<std::string>& args, const fs::path& folder) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    // The child reports a failed chdir or exec through this pipe; a
    // successful exec closes it unwritten.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return {std::string("could not be started: ") + std::strerror(errno)};
    std::fflush(nullptr);
    const TerminalSignalsIgnored quiet;
    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        return {std::string("could not be started: ") + std::strerror(error)};
    }
    if (child == 0) {
        quiet.restore();
        ::close(report[0]);
        const int no_input = ::open("/dev/null", O_RDONLY);
        if (no_input < 0 || ::dup2(no_input, STDIN_FILENO) < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0 ||
            ::chdir(folder.c_str()) != 0) {
            tell_parent(report[1], errno);
            ::_exit(127);
        }
        ::execv(program.c_str(), argv.data());
        tell_parent(report[1], errno);
        ::_exit(127);
    }
    ::close(report[1]);
    int child_error = 0;
    ssize_t got;
    do {
        got = ::read(report[0], &child_error, sizeof child_error);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);

    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return {std::string("could not be waited for: ") + std::strerror(errno)};
    }
    if (got == static_cast<ssize_t>(sizeof child_error))
        return {std::string("could not be started: ") + std::strerror(child_error)};
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        return {"was ended by signal " + std::to_string(signal) + " (" + ::strsignal(signal) + ")",
                signal == SIGINT || signal == SIGQUIT};
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        return {"ended with status " + std::to_string(WEXITSTATUS(status))};
    return {};
}
