/*
 * Starts VARPACK as a child process, captures its standard output through a pipe and waits for its
 * exit status, and keeps each test's scratch folder. command_for builds the argument list,
 * wrapping it in bash for the file-size limit; start_child points stdout at the pipe and stdin at
 * /dev/null, drops root for RunAs::ordinary_user, enters dir and runs the program; run_varpack
 * reads until end of file, then reaps the child. hand_folder_to_ordinary_user must run before an
 * ordinary_user run, since it places the program copy the child falls back on.
 */
#include "tests/varpack/varpack_process.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The user and group id the child takes when dropping root, also given to every entry in dir.
constexpr uid_t NOBODY = 65534;

// A copy of the program for when the build folder is closed to an ordinary user.
fs::path ordinary_copy(const fs::path& dir) { return dir.parent_path() / "VARPACK"; }

std::vector<std::string> command_for(const std::vector<std::string>& args, RunAs as)
{
    std::vector<std::string> argv;
    if (as == RunAs::size_limited) {
        // trap '' XFSZ ignores SIGXFSZ, which stays ignored across exec, so an oversized write
        // fails with EFBIG instead of killing the program; ulimit -f 1 allows 1 KiB; exec then
        // replaces the shell with $0, the program, and its arguments.
        argv = {"/bin/bash", "-c", "trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\"", VARPACK_PATH};
    } else {
        argv = {VARPACK_PATH};
    }
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

// In the child: never returns.
[[noreturn]] void start_child(const fs::path& dir, const std::vector<std::string>& command, RunAs as, int out)
{
    ::dup2(out, STDOUT_FILENO);
    const int null_in = ::open("/dev/null", O_RDONLY);
    ::dup2(null_in, STDIN_FILENO);
    if (as == RunAs::ordinary_user && ::geteuid() == 0) {
        // setgroups and setgid come before setuid, since after setuid the process can no longer
        // change its groups; exit code 124 marks this failure, 125 a failed chdir, 127 a failed
        // exec.
        if (::setgroups(0, nullptr) != 0 || ::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0)
            ::_exit(124);
    }
    if (::chdir(dir.c_str()) != 0)
        ::_exit(125);
    std::vector<char*> argv;
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    // Reached only if the first execv failed, as when the build folder cannot be searched by the
    // ordinary user; the copy beside dir is tried then.
    if (as == RunAs::ordinary_user) {
        const std::string copy = ordinary_copy(dir).string();
        argv[0] = const_cast<char*>(copy.c_str());
        ::execv(argv[0], argv.data());
    }
    ::_exit(127);
}

}  // namespace

RunResult run_varpack(const fs::path& dir, const std::vector<std::string>& args, RunAs as)
{
    const std::vector<std::string> command = command_for(args, as);
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0)
        return {-1, "pipe failed"};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipe_ends[0]);
        start_child(dir, command, as, pipe_ends[1]);
    }
    ::close(pipe_ends[1]);
    RunResult result{-1, ""};
    char chunk[4096];
    // read returns 0 only once every write end is closed, which is why the parent closes its own
    // end first; EINTR retries, any other error stops reading.
    for (ssize_t got; (got = ::read(pipe_ends[0], chunk, sizeof chunk)) != 0;) {
        if (got < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        result.output.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(pipe_ends[0]);
    int status = 0;
    // If fork failed, pid is -1 and status stays -1.
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid) {
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return result;
}

std::vector<std::string> listing(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        names.push_back(entry.path().lexically_relative(dir).generic_string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string last_line(const std::string& output)
{
    std::string text = output;
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    // When there is no line break, rfind gives npos and npos + 1 wraps to 0, so the whole text is
    // returned.
    return text.substr(text.rfind('\n') + 1);
}

void VarpackFolder::SetUp()
{
    scratch_.emplace("varpack");
    // dir is a subfolder so the program copy can sit beside it, outside what listing reports.
    dir = scratch_->path() / "run";
    fs::create_directory(dir);
}

// The scratch folder opens what a test made read-only before it goes.
void VarpackFolder::TearDown() { scratch_.reset(); }

void VarpackFolder::empty_folder()
{
    fs::remove_all(dir);
    fs::create_directory(dir);
}

void VarpackFolder::hand_folder_to_ordinary_user()
{
    fs::copy_file(VARPACK_PATH, ordinary_copy(dir));
    // Others get read and search on the scratch folder so the ordinary user can reach dir and the
    // copy.
    fs::permissions(dir.parent_path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                           fs::perms::others_read | fs::perms::others_exec);
    if (::geteuid() != 0)
        return;
    ASSERT_EQ(::chown(dir.c_str(), NOBODY, NOBODY), 0);
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        // lchown changes a link itself rather than what it points to.
        ASSERT_EQ(::lchown(entry.path().c_str(), NOBODY, NOBODY), 0);
    }
}
