// open_descriptors.cpp -- a stand-in compressor that says which descriptors
// it was started with ("open: 0 1 2") on its standard output, then fails, so
// that the build stops there.
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <set>

int main()
{
    DIR* listing = ::opendir("/proc/self/fd");
    if (listing == nullptr)
        return EXIT_FAILURE;
    std::set<int> open;
    while (const dirent* entry = ::readdir(listing)) {
        if (entry->d_name[0] != '.')
            open.insert(std::atoi(entry->d_name));
    }
    open.erase(::dirfd(listing));  // the listing's own
    ::closedir(listing);
    std::printf("open:");
    for (const int fd : open)
        std::printf(" %d", fd);
    std::printf("\n");
    return EXIT_FAILURE;
}
