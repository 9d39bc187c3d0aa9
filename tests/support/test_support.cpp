// test_support.cpp -- scratch folders and whole-file helpers.
#include "tests/support/test_support.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Opens the folder and every folder below it to their owner, so that a
// removal can reach inside.
void open_folders(const fs::path& folder)
{
    // One error_code serves every call, and the loop stops at the first error of any kind instead
    // of throwing.
    std::error_code ignored;
    // The top folder is opened first, since listing it needs read and search permission.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (auto it = fs::recursive_directory_iterator(folder, ignored); !ignored && it != fs::end(it);
         it.increment(ignored)) {
        // Links to folders are skipped, so no permissions change outside the scratch folder.
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
}

// The folder, once it holds the assets: AssetScratch enters it only then.
const fs::path& with_assets(const ScratchFolder& folder)
{
    // Called from AssetScratch's initializer list: folder_ is declared and built before current_,
    // so the folder gets the assets before it becomes current.
    copy_assets(folder.path());
    return folder.path();
}

}  // namespace

Bytes read_bytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    // A file that does not open gives an empty vector, since the iterator starts at end.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string read_text(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    // An unopened file inserts nothing, so the result is then an empty string.
    text << in.rdbuf();
    return text.str();
}

bool write_bytes(const fs::path& file, std::span<const std::uint8_t> bytes)
{
    // Truncation makes a shorter write replace a longer file entirely.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes before the stream state is read, so a failed open, write or flush shows up
    // in the result.
    out.close();
    return static_cast<bool>(out);
}

bool write_text(const fs::path& file, std::string_view text)
{
    return write_bytes(file, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

const fs::path& built_assets_folder()
{
    // SKYVANE_BIN_DIR comes from the build; the path is made once, on the first call.
    static const fs::path folder = SKYVANE_BIN_DIR;
    return folder;
}

void copy_assets(const fs::path& folder)
{
    for (const char* name : {FONT_FILE, TILE_SHEET_FILE})
        fs::copy_file(built_assets_folder() / name, folder / name, fs::copy_options::overwrite_existing);
}

ScratchFolder::ScratchFolder(std::string_view label)
{
    // The atomic serial keeps names distinct between threads of one process, the process id keeps
    // them distinct between processes, and the random number covers a reused process id.
    static std::atomic<unsigned> serial{0};
    std::random_device seed;
    path_ = fs::temp_directory_path() / ("skyvane-" + std::string(label) + "-" + std::to_string(::getpid()) + "-" +
                                         std::to_string(serial++) + "-" + std::to_string(seed()));
    // The throwing overload is used, so a folder that cannot be made fails the constructor.
    fs::create_directories(path_);
}

ScratchFolder::~ScratchFolder()
{
    // Read-only folders are reopened first so that remove_all can reach inside them; errors are
    // swallowed so the destructor never throws.
    open_folders(path_);
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string ScratchFolder::file(std::string_view name) const { return (path_ / name).string(); }

// previous_ is taken before the change, so the destructor can go back.
CurrentFolder::CurrentFolder(const fs::path& folder) : previous_(fs::current_path()) { fs::current_path(folder); }

CurrentFolder::~CurrentFolder()
{
    std::error_code ignored;
    // If the previous folder is gone, the current folder stays where it is, without an exception.
    fs::current_path(previous_, ignored);
}

// Members are destroyed in reverse: current_ restores the old folder first, and only then does
// folder_ remove the scratch folder.
AssetScratch::AssetScratch(std::string_view label) : folder_(label), current_(with_assets(folder_)) {}
