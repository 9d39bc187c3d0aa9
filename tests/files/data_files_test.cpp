// Where the data files are found: the working folder, then the installed
// folder, then the program's own, each case laid out in real folders.
#include <fstream>

#include "kit_info.h"
#include "level/data_files.h"
#include "tests/files/files_fixture.h"

namespace {

namespace fs = std::filesystem;

using DataFiles = FilesTest;

void put(const fs::path& file)
{
    if (file.has_parent_path())
        fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
}

TEST_F(DataFiles, TheFirstFolderHoldingTheNameWins)
{
    // Three folders in the order they are searched: working ("" = here), installed, program's.
    const fs::path installed = folder / "usr-share-skyvane";
    const fs::path program = folder / "bin";
    fs::create_directories(installed);
    fs::create_directories(program);
    const std::vector<fs::path> folders{fs::path(), installed, program};

    struct Case {
        const char* what;
        bool here, in_installed, in_program;
        fs::path expected;  // empty: not found
    };
    const Case cases[] = {
        {"everywhere: the working folder's own", true, true, true, "TILS.PCX"},
        {"installed and beside the program: the installed one", false, true, true, installed / "TILS.PCX"},
        {"only beside the program", false, false, true, program / "TILS.PCX"},
        {"only here", true, false, false, "TILS.PCX"},
        {"nowhere", false, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const fs::path& f : folders)
            fs::remove(f / "TILS.PCX");
        if (c.here)
            put("TILS.PCX");
        if (c.in_installed)
            put(installed / "TILS.PCX");
        if (c.in_program)
            put(program / "TILS.PCX");
        const DataFileSearch search = find_data_file("TILS.PCX", folders);
        EXPECT_EQ(search.path, c.expected);
        EXPECT_EQ(search.found(), !c.expected.empty());
        EXPECT_EQ(search.looked_in, folders);
        EXPECT_EQ(search.name, "TILS.PCX");
    }
}

TEST_F(DataFiles, AnythingUnderTheNameHereCountsSoThatItFailsLoudly)
{
    // A folder, or a file that cannot be read, in the working folder is what
    // the user put there: it is not passed over for the installed file.
    const fs::path installed = folder / "installed";
    put(installed / "STD.FNT");
    fs::create_directory("STD.FNT");
    EXPECT_EQ(find_data_file("STD.FNT", {fs::path(), installed}).path, "STD.FNT");
    fs::remove("STD.FNT");
    put("STD.FNT");
    fs::permissions("STD.FNT", fs::perms::none);
    EXPECT_EQ(find_data_file("STD.FNT", {fs::path(), installed}).path, "STD.FNT");
    // A link to nothing holds nothing.
    fs::remove("STD.FNT");
    fs::create_symlink("gone", "STD.FNT");
    EXPECT_EQ(find_data_file("STD.FNT", {fs::path(), installed}).path, installed / "STD.FNT");
}

TEST_F(DataFiles, TheFoldersAreHereThenInstalledThenTheProgramsOwn)
{
    const std::vector<fs::path> folders = data_folders();
    ASSERT_FALSE(folders.empty());
    EXPECT_EQ(folders[0], fs::path());
    ASSERT_GE(folders.size(), 2u);
    EXPECT_EQ(folders[1], fs::path(KIT_DATA_DIR));
    // This test program's own folder comes last, unless it is one of the others.
    const fs::path own = fs::read_symlink("/proc/self/exe").parent_path();
    if (own != fs::path(KIT_DATA_DIR)) {
        ASSERT_EQ(folders.size(), 3u);
        EXPECT_EQ(folders[2], own);
    }
    // The same folder twice is searched once.
    const fs::path here = fs::current_path();
    fs::current_path(own);
    const std::vector<fs::path> from_own = data_folders();
    fs::current_path(here);
    EXPECT_EQ(from_own.size(), folders.size() - 1);
}

TEST_F(DataFiles, TheDescriptionNamesEveryFolderAndTheOneUsed)
{
    const fs::path installed = folder / "installed";
    const fs::path program = folder / "bin";
    const std::vector<fs::path> folders{fs::path(), installed, program};
    const std::string here = "the working folder (" + fs::current_path().string() + ")";

    EXPECT_EQ(describe_search(find_data_file("STD.FNT", folders)), "STD.FNT: looked in " + here + ", " +
                                                                       installed.string() + " and " + program.string() +
                                                                       "; none of them holds it");
    put(program / "STD.FNT");
    EXPECT_EQ(describe_search(find_data_file("STD.FNT", folders)), "STD.FNT: looked in " + here + ", " +
                                                                       installed.string() + " and " + program.string() +
                                                                       "; used " + (program / "STD.FNT").string());
    EXPECT_EQ(describe_search(find_data_file("TILS.PCX", {installed})),
              "TILS.PCX: looked in " + installed.string() + "; it does not hold it");
}

}  // namespace
