/*
 * Reads a whole file through a descriptor in 64 KiB chunks and retries reads interrupted by a
 * signal.
 */
#include "level_tool/file_bytes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

FileBytes read_file_bytes(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {false, {}, std::strerror(errno)};
    FileBytes file{true, {}, ""};
    std::uint8_t chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            // A failed read throws away what was gathered, so a partial file is never returned as
            // ok.
            file = {false, {}, std::strerror(errno)};
            break;
        }
        file.bytes.insert(file.bytes.end(), chunk, chunk + got);
    }
    ::close(fd);
    return file;
}
