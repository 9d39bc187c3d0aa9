// data_files.cpp -- the data files' folders, in the order they are searched.
#include "level/data_files.h"

#include <system_error>

#include "kit_info.h"

namespace fs = std::filesystem;

namespace {

// Linux names the running program's file here.
constexpr const char* OWN_PROGRAM_LINK = "/proc/self/exe";

// Paths that compare equal, or that name the same filesystem entry, count as one folder; "" stands
// for ".". When equivalent fails, for example on a missing folder, only exact equality counts.
bool same_folder(const fs::path& a, const fs::path& b)
{
    std::error_code error;
    return a == b || fs::equivalent(a.empty() ? "." : a, b.empty() ? "." : b, error);
}

// "" is shown as the working folder, with its absolute path added when current_path succeeds.
std::string folder_for_people(const fs::path& folder)
{
    if (!folder.empty())
        return folder.string();
    std::error_code error;
    const fs::path here = fs::current_path(error);
    return error ? "the working folder" : "the working folder (" + here.string() + ")";
}

}  // namespace

std::vector<fs::path> data_folders()
{
    // The search order: the working folder, the kit's data folder, then the program's own folder.
    std::vector<fs::path> folders{fs::path(), fs::path(KIT_DATA_DIR)};
    std::error_code error;
    const fs::path program = fs::read_symlink(OWN_PROGRAM_LINK, error);
    if (!error && program.has_parent_path())
        folders.push_back(program.parent_path());

    // The first occurrence of each folder is kept, so a repeat never moves a folder later in the
    // search.
    std::vector<fs::path> distinct;
    for (const fs::path& folder : folders) {
        bool seen = false;
        for (const fs::path& kept : distinct)
            seen = seen || same_folder(kept, folder);
        if (!seen)
            distinct.push_back(folder);
    }
    return distinct;
}

DataFileSearch find_data_file(const std::string& name, const std::vector<fs::path>& folders)
{
    // looked_in keeps every folder given, even those after the hit, so describe_search names them
    // all.
    DataFileSearch search{name, folders, {}};
    for (const fs::path& folder : folders) {
        const fs::path candidate = folder / name;
        std::error_code error;
        // A folder that cannot be read holds nothing for us.
        if (fs::exists(candidate, error)) {
            search.path = candidate;
            break;
        }
    }
    return search;
}

std::string describe_search(const DataFileSearch& search)
{
    std::string line = search.name + ": looked in ";
    const std::size_t count = search.looked_in.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Three folders read "A, B and C"; two read "A and B".
        if (i > 0)
            line += i + 1 == count ? " and " : ", ";
        line += folder_for_people(search.looked_in[i]);
    }
    line += search.found() ? "; used " + search.path.string()
            : count == 1   ? "; it does not hold it"
                           : "; none of them holds it";
    return line;
}
