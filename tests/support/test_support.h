// test_support.h -- what the tests, benchmarks and fuzz targets share: scratch
// folders of their own under the system's temporary folder, the built STD.FNT
// and TILS.PCX copied into one, and whole files read and written in one call.
// Nothing here depends on a test framework.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "level/data_files.h"

using Bytes = std::vector<std::uint8_t>;

// The whole file; empty when it cannot be read.
Bytes read_bytes(const std::filesystem::path& file);
std::string read_text(const std::filesystem::path& file);

// Creates or replaces the file with exactly these bytes; false when that
// failed.
bool write_bytes(const std::filesystem::path& file, std::span<const std::uint8_t> bytes);
bool write_text(const std::filesystem::path& file, std::string_view text);

// The editor's assets (FONT_FILE, TILE_SHEET_FILE) as the build leaves them
// beside the programs.
const std::filesystem::path& built_assets_folder();

// Copies the built STD.FNT and TILS.PCX into folder, replacing older copies.
void copy_assets(const std::filesystem::path& folder);

// A new, empty folder under the system's temporary folder, named
// skyvane-LABEL-PID-SERIAL-RANDOM so that parallel processes never share one.
// It goes, with everything in it, when the object does; folders a test made
// read-only are opened first so that they go as well.
class ScratchFolder {
public:
    explicit ScratchFolder(std::string_view label = "scratch");
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The path of name inside the folder, as the C-style readers take it.
    std::string file(std::string_view name) const;

private:
    std::filesystem::path path_;
};

// Makes folder the current folder while it lives, then goes back.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::filesystem::path& folder);
    ~CurrentFolder();
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    std::filesystem::path previous_;
};

// Where the editor runs outside its own programs: a scratch folder holding
// STD.FNT and TILS.PCX, current while it lives.
class AssetScratch {
public:
    explicit AssetScratch(std::string_view label = "assets");

    const std::filesystem::path& path() const { return folder_.path(); }
    std::string file(std::string_view name) const { return folder_.file(name); }

private:
    ScratchFolder folder_;
    CurrentFolder current_;
};
