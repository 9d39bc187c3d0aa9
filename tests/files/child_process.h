// child_process.h -- running part of a test in a child process, for faults
// that must not reach the test process itself: another user, a file-size limit.
#pragma once

#include <cstdio>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs body in a child process; its gtest failures are printed there, and
// its exit status says whether there were any.
template <typename Body>
int in_child(Body body)
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        body();
        std::fflush(nullptr);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Files may grow to at most limit bytes, and SIGXFSZ is ignored, so that
// writes past the limit fail instead of ending the process.
template <typename Body>
int run_with_file_size_limit(rlim_t limit, Body body)
{
    return in_child([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit size_limit{limit, limit};
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &size_limit), 0);
        body();
    });
}

// Permission bits do not stop root: in a child, become the user nobody.
constexpr uid_t NOBODY = 65534;
inline void become_nobody()
{
    if (::geteuid() == 0) {
        ASSERT_EQ(::setgid(NOBODY), 0);
        ASSERT_EQ(::setuid(NOBODY), 0);
    }
}
