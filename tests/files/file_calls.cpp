// file_calls.cpp -- fsync and rename stand in front of the C library's: the
// definitions in the program win over a shared library's at link time.
#include "tests/files/file_calls.h"

#include <dlfcn.h>
#include <filesystem>
#include <mutex>
#include <unistd.h>

namespace {

// Guards active both for threads that record calls and for the creation and destruction of the
// log.
std::mutex log_mutex;
// Stays null while no FileCallLog exists, and record then drops the call.
std::vector<FileCall>* active = nullptr;

void record(FileCall call)
{
    const std::lock_guard<std::mutex> lock(log_mutex);
    if (active != nullptr)
        active->push_back(std::move(call));
}

template <typename Function>
Function next(const char* name)
{
    // RTLD_NEXT finds the next definition of name after this program in search order, which is the
    // C library's.
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd)
{
    std::error_code error;
    // The error_code form makes a descriptor without a /proc entry give an empty path instead of
    // throwing.
    const std::filesystem::path synced = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
    record({"fsync", synced.string(), ""});
    // The real function is looked up once, on the first call.
    static const auto real = next<int (*)(int)>("fsync");
    return real(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept
{
    // The call is stored as the new name first and the old name second, matching FileCall's path
    // and from fields.
    record({"rename", to, from});
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    return real(from, to);
}

FileCallLog::FileCallLog()
{
    const std::lock_guard<std::mutex> lock(log_mutex);
    active = new std::vector<FileCall>;
}

FileCallLog::~FileCallLog()
{
    const std::lock_guard<std::mutex> lock(log_mutex);
    delete active;
    active = nullptr;
}

std::vector<FileCall> FileCallLog::calls() const
{
    const std::lock_guard<std::mutex> lock(log_mutex);
    return *active;
}
