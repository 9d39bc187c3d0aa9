// safe_file.cpp -- temporary file, sync and rename for writes; one read for reads.
#include "level/safe_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// With this deleter, FileHandle closes the file on every return from read_whole_file.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// An errno of 0 is reported as EIO, so every failure still carries a system error text.
Error failed(int error) { return Error{ErrorCode::System, std::strerror(error != 0 ? error : EIO)}; }

// Writes all of bytes, going on after a write cut short; errno on failure.
int write_all(int fd, const std::uint8_t* bytes, std::size_t size)
{
    // Writes that are cut short continue from the byte after the last one written, and an EINTR is
    // retried, so only a real error stops before all bytes are out.
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

}  // namespace

void sync_folder_of(const std::string& path)
{
    const std::string parent = std::filesystem::path(path).parent_path().string();
    // A bare name such as "L.OBJ" has no parent, so the current folder is synced. If the folder
    // cannot be opened, the function returns and reports nothing.
    const int folder = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    ::fsync(folder);
    ::close(folder);
}

Result<void> write_file_safely(const std::string& path, std::span<const std::uint8_t> bytes,
                               const SafeWriteOptions& options)
{
    struct stat existing {};
    // An existing target must open read-write, and it is closed at once. A read-only file or a
    // folder fails here, before any temporary file is made.
    if (::stat(path.c_str(), &existing) == 0) {
        const int in_place = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (in_place < 0)
            return failed(errno);
        ::close(in_place);
    }
    // "L.OBJ" with the default suffix writes "L.OBJ.new". O_TRUNC discards whatever an earlier
    // failed write left there.
    const std::string temp = path + options.temp_suffix;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, options.mode);
    if (fd < 0)
        return failed(errno);

    // The error keeps the first failure. Close runs even after a failed write, but it only records
    // its own error when nothing failed before it.
    int error = write_all(fd, bytes.data(), bytes.size());
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    // The rename comes only after sync and close. Until then path keeps its old bytes, and after
    // it path holds the complete new ones.
    if (error == 0 && ::rename(temp.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        return failed(error);
    }
    if (options.sync_folder)
        sync_folder_of(path);
    return {};
}

Result<void> read_whole_file(const std::string& path, std::vector<std::uint8_t>& bytes)
{
    // Cleared so that a failure which does not set errno ends up as EIO in failed, not as a stale
    // value.
    errno = 0;
    FileHandle file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return errno == ENOENT ? Error{ErrorCode::NotFound, "no such file"} : failed(errno);

    // What was opened, not what the path names by now: a rename may have put
    // a newer file in its place.
    struct stat opened {};
    if (::fstat(::fileno(file.get()), &opened) != 0)
        return failed(errno);
    if (S_ISDIR(opened.st_mode))
        return Error{ErrorCode::IsFolder, "is a folder"};

    // The size comes from the opened file, and all of it is asked for in one fread. An empty file
    // skips the read entirely.
    bytes.resize(static_cast<std::size_t>(opened.st_size));
    errno = 0;
    const std::size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), file.get());
    if (std::ferror(file.get()))
        return failed(errno);
    bytes.resize(got);  // a file that shrank since: what is left of it
    return {};
}

std::filesystem::path home_folder()
{
    // A relative or empty HOME is ignored, and the password database is used instead.
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return home;
    if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr)
        return user->pw_dir;
    return {};
}
