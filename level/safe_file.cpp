// safe_file.cpp -- temporary file and rename for writes; one read for reads.
#include "level/safe_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

FileResult failed(int error) {
    return FileResult{false, std::strerror(error != 0 ? error : EIO)};
}

FileResult failed(const std::error_code& error) {
    return FileResult{false, error.message()};
}

// Flushes and closes, keeping the first error that a write, the flush or the
// close met; the file is closed either way.
int close_checked(std::FILE* file) {
    int error = std::ferror(file) ? (errno != 0 ? errno : EIO) : 0;
    if (std::fflush(file) != 0 && error == 0) error = errno;
    if (std::fclose(file) != 0 && error == 0) error = errno;
    return error;
}

}  // namespace

FileResult write_file_safely(const std::string& path, std::span<const std::uint8_t> bytes) {
    std::error_code error;
    if (std::filesystem::exists(path, error)) {
        errno = 0;
        FileHandle existing(std::fopen(path.c_str(), "r+b"));
        if (!existing) return failed(errno);
    }
    const std::string temp = path + REPLACEMENT_SUFFIX;
    errno = 0;
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) return failed(errno);

    errno = 0;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
    int write_error = close_checked(file);
    if (write_error == 0) {
        std::filesystem::rename(temp, path, error);
        if (!error) return FileResult{};
    }
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    return write_error != 0 ? failed(write_error) : failed(error);
}

FileResult read_whole_file(const std::string& path, std::vector<std::uint8_t>& bytes) {
    errno = 0;
    FileHandle file(std::fopen(path.c_str(), "rb"));
    if (!file) return errno == ENOENT ? FileResult{false, "no such file"} : failed(errno);

    // What was opened, not what the path names by now: a rename may have put
    // a newer file in its place.
    struct stat opened {};
    if (::fstat(::fileno(file.get()), &opened) != 0) return failed(errno);
    if (S_ISDIR(opened.st_mode)) return FileResult{false, "is a folder"};

    bytes.resize(static_cast<std::size_t>(opened.st_size));
    errno = 0;
    const std::size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), file.get());
    if (std::ferror(file.get())) return failed(errno);
    bytes.resize(got);   // a file that shrank since: what is left of it
    return FileResult{};
}
