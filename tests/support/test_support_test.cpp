// The test support library itself: scratch folders that are new and go with
// all they hold, the assets' folder, and whole files both ways.
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Two folders with the same label still get different names, each placed directly in the temporary
// folder.
TEST(ScratchFolder, IsNewEmptyAndGoesWithAllItHolds)
{
    fs::path first_path;
    {
        const ScratchFolder first("support");
        const ScratchFolder second("support");
        first_path = first.path();
        EXPECT_NE(first.path(), second.path());
        EXPECT_TRUE(fs::is_directory(first.path()));
        EXPECT_TRUE(fs::is_empty(first.path()));
        EXPECT_EQ(first.path().parent_path(), fs::temp_directory_path());
        EXPECT_EQ(first.file("A.BIN"), (first.path() / "A.BIN").string());

        // A folder a test closed, holding a file, inside a closed folder.
        fs::create_directories(first.path() / "closed" / "inner");
        ASSERT_TRUE(write_text(first.path() / "closed" / "inner" / "file.txt", "kept"));
        // With write permission taken from both folders the file cannot be removed until the
        // destructor reopens them.
        fs::permissions(first.path() / "closed" / "inner", fs::perms::owner_read | fs::perms::owner_exec);
        fs::permissions(first.path() / "closed", fs::perms::owner_read | fs::perms::owner_exec);
    }
    // The destructor removed even the folders that had been closed.
    EXPECT_FALSE(fs::exists(first_path));
}

TEST(AssetScratch, HoldsTheBuiltAssetsAndIsCurrentWhileItLives)
{
    const fs::path before = fs::current_path();
    fs::path inside;
    {
        const AssetScratch scratch("support");
        inside = scratch.path();
        EXPECT_EQ(fs::current_path(), inside);
        for (const char* name : {FONT_FILE, TILE_SHEET_FILE}) {
            // A bare name works only because the scratch folder is current.
            const Bytes copy = read_bytes(name);
            EXPECT_FALSE(copy.empty()) << name;
            EXPECT_EQ(copy, read_bytes(built_assets_folder() / name)) << name;
        }
        EXPECT_EQ(read_bytes(FONT_FILE).size(), 4098u);
    }
    // Leaving the scope restores the old current folder and removes the scratch one.
    EXPECT_EQ(fs::current_path(), before);
    EXPECT_FALSE(fs::exists(inside));
}

TEST(WholeFiles, GoBothWaysAndFailuresShow)
{
    const ScratchFolder folder("support");
    // Each byte value once, from 255 down to 0.
    Bytes every_value(256);
    for (int i = 0; i < 256; ++i)
        every_value[i] = static_cast<std::uint8_t>(255 - i);
    // An empty file, a single zero byte and all 256 values must each read back unchanged.
    for (const Bytes& bytes : {Bytes{}, Bytes{0}, every_value}) {
        ASSERT_TRUE(write_bytes(folder.path() / "data.bin", bytes));
        EXPECT_EQ(read_bytes(folder.path() / "data.bin"), bytes);
    }
    // A shorter file replaces a longer one entirely.
    ASSERT_TRUE(write_bytes(folder.path() / "data.bin", Bytes{7, 8}));
    EXPECT_EQ(read_bytes(folder.path() / "data.bin"), (Bytes{7, 8}));

    // Both sides use binary mode, so the \r\n comes back unchanged.
    ASSERT_TRUE(write_text(folder.path() / "text.txt", "two\r\nlines\n"));
    EXPECT_EQ(read_text(folder.path() / "text.txt"), "two\r\nlines\n");

    // A missing parent folder and a folder in the file's place both make the write report failure.
    EXPECT_FALSE(write_bytes(folder.path() / "none" / "data.bin", every_value));
    EXPECT_FALSE(write_text(folder.path(), "a folder in the way"));
    // Missing files read as empty rather than failing.
    EXPECT_TRUE(read_bytes(folder.path() / "none.bin").empty());
    EXPECT_EQ(read_text(folder.path() / "none.txt"), "");
}

}  // namespace
