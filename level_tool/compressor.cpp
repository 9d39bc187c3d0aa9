#include "level_tool/compressor.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool is_executable_file(const fs::path& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string in_quotes(std::string_view text) { return "'" + std::string(text) + "'"; }

// The search path when the environment has none.
std::string default_search_path()
{
    const std::size_t size = ::confstr(_CS_PATH, nullptr, 0);
    if (size == 0)
        return "/usr/bin:/bin";
    std::string path(size, '\0');
    ::confstr(_CS_PATH, path.data(), size);
    path.resize(size - 1);
    return path;
}

// Every descriptor from 3 up closes on exec: the child of a fork holds all
// its parent's, and a program started gets standard input, output and error
// alone. False with errno set when that cannot be made so.
bool close_others_on_exec()
{
    constexpr unsigned FIRST_OTHER = STDERR_FILENO + 1;
    if (::close_range(FIRST_OTHER, ~0u, CLOSE_RANGE_CLOEXEC) == 0)
        return true;
    // Kernels before 5.11: one at a time, up to the descriptor limit.
    const long limit = ::sysconf(_SC_OPEN_MAX);
    for (long fd = FIRST_OTHER; fd < limit; ++fd) {
        const int flags = ::fcntl(static_cast<int>(fd), F_GETFD);
        if (flags >= 0 && ::fcntl(static_cast<int>(fd), F_SETFD, flags | FD_CLOEXEC) != 0)
            return false;
    }
    return true;
}

// Writes all of it, as the child's last word before it ends.
void tell_parent(int fd, int error)
{
    const ssize_t ignored = ::write(fd, &error, sizeof error);
    (void)ignored;
}

}  // namespace

Result<std::string> find_compressor(const std::optional<std::string>& option, const char* variable_value,
                                    const char* search_path)
{
    std::string chosen = DEFAULT_COMPRESSOR;
    std::string source = std::string("the default ") + DEFAULT_COMPRESSOR;
    if (option) {
        chosen = *option;
        source = "--compressor";
    } else if (variable_value && *variable_value) {
        chosen = variable_value;
        source = COMPRESSOR_VARIABLE;
    }
    if (chosen.empty())
        return Error{ErrorCode::NotFound, "no compressor: " + source + " is empty"};
    const auto refused = [&](ErrorCode code, const std::string& what) {
        return Error{code, "no compressor: " + in_quotes(chosen) + " (from " + source + ") " + what};
    };
    std::error_code error;

    if (chosen.find('/') != std::string::npos) {
        const fs::path path = fs::absolute(chosen, error);
        if (error)
            return refused(ErrorCode::System, "cannot be found from here: " + error.message());
        // A folder on the way that the user may not look into says so; it
        // is not the same as a program that is not there.
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) {
            if (errno == ENOENT || errno == ENOTDIR)
                return refused(ErrorCode::NotFound, "does not exist");
            return refused(ErrorCode::System, "cannot be reached: " + std::string(std::strerror(errno)));
        }
        if (!is_executable_file(path))
            return refused(ErrorCode::ProgramFailed, "is not an executable file");
        return path.lexically_normal().string();
    }

    const std::string path_list = search_path ? search_path : default_search_path();
    std::size_t at = 0;
    for (;;) {
        const std::size_t colon = path_list.find(':', at);
        const std::string entry = path_list.substr(at, colon == std::string::npos ? std::string::npos : colon - at);
        const fs::path candidate = fs::absolute(fs::path(entry.empty() ? "." : entry) / chosen, error);
        if (!error && is_executable_file(candidate))
            return candidate.lexically_normal().string();
        if (colon == std::string::npos)
            break;
        at = colon + 1;
    }
    return refused(ErrorCode::NotFound,
                   std::string("is not on the PATH; name one with --compressor or ") + COMPRESSOR_VARIABLE);
}

namespace {

// Ctrl+C and Ctrl+\ ignored for as long as it lives; the old handling kept
// for the child to take back.
class TerminalSignalsIgnored {
public:
    TerminalSignalsIgnored()
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGINT, &ignore, &old_interrupt_);
        ::sigaction(SIGQUIT, &ignore, &old_quit_);
    }
    ~TerminalSignalsIgnored() { restore(); }
    TerminalSignalsIgnored(const TerminalSignalsIgnored&) = delete;
    TerminalSignalsIgnored& operator=(const TerminalSignalsIgnored&) = delete;
    void restore() const
    {
        ::sigaction(SIGINT, &old_interrupt_, nullptr);
        ::sigaction(SIGQUIT, &old_quit_, nullptr);
    }

private:
    struct sigaction old_interrupt_ {};
    struct sigaction old_quit_ {};
};

}  // namespace

Result<void> run_program(const std::string& program, const std::vector<std::string>& args, const fs::path& folder)
{
    const auto failed = [](const std::string& why) { return Error{ErrorCode::ProgramFailed, why}; };
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    // The child reports a failed chdir or exec through this pipe; a
    // successful exec closes it unwritten.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return failed(std::string("could not be started: ") + std::strerror(errno));
    std::fflush(nullptr);
    const TerminalSignalsIgnored quiet;
    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        return failed(std::string("could not be started: ") + std::strerror(error));
    }
    if (child == 0) {
        quiet.restore();
        ::close(report[0]);
        // /dev/null closes itself on exec once it is standard input; every
        // other descriptor this process holds (ours, or a caller's) too.
        const int no_input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (no_input < 0 || ::dup2(no_input, STDIN_FILENO) < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0 ||
            !close_others_on_exec() || ::chdir(folder.c_str()) != 0) {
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
        if (errno != EINTR)
            return failed(std::string("could not be waited for: ") + std::strerror(errno));
    }
    if (got == static_cast<ssize_t>(sizeof child_error))
        return failed(std::string("could not be started: ") + std::strerror(child_error));
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        const std::string why = "was ended by signal " + std::to_string(signal) + " (" + ::strsignal(signal) + ")";
        if (signal == SIGINT || signal == SIGQUIT)
            return Error{ErrorCode::Interrupted, why};
        return failed(why);
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        return failed("ended with status " + std::to_string(WEXITSTATUS(status)));
    return {};
}
