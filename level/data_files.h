// data_files.h -- where the programs find the data files they read and never
// write (STD.FNT, TILS.PCX). They look in three folders, in this order:
//   1. the working folder, so that a level maker's own tile sheet wins;
//   2. the installed kit's data folder (KIT_DATA_DIR, /usr/share/skyvane in
//      the package);
//   3. the folder the program itself is in, so that a program run from the
//      build folder finds the files built beside it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The editor's data files.
constexpr const char* FONT_FILE = "STD.FNT";
constexpr const char* TILE_SHEET_FILE = "TILS.PCX";

struct DataFileSearch {
    std::string name;                              // as asked for: "TILS.PCX"
    std::vector<std::filesystem::path> looked_in;  // the folders, in order; "" is the working folder
    std::filesystem::path path;                    // where it is; empty when no folder holds it
    bool found() const { return !path.empty(); }
};

// The three folders, without repeats. The working folder is "", so that a
// file found there keeps its plain relative name; the program's folder is
// left out when the system cannot tell it.
std::vector<std::filesystem::path> data_folders();

// The first of the folders that holds an entry of that name. Anything under
// the name counts, a folder too: what a user put in the working folder fails
// loudly rather than silently giving way to the installed file.
DataFileSearch find_data_file(const std::string& name,
                              const std::vector<std::filesystem::path>& folders = data_folders());

// One line for a person, naming every folder looked in and the file used:
//   "STD.FNT: looked in the working folder (/home/ann/levels), /usr/share/skyvane
//    and /opt/kit/bin; used /usr/share/skyvane/STD.FNT"   (on one line)
// or "...; none of them holds it".
std::string describe_search(const DataFileSearch& search);
