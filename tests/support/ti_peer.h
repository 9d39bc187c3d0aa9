// ti_peer.h -- the TI file library (libtifiles2) reading a string variable
// file, for tests that hold our files against the link software's reader.
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/test_support.h"

// What the library made of a file with a single variable in it.
struct PeerStringFile {
    bool read = false;  // the library read the file (result 0)
    int model = 0;      // its CalcModel: CALC_TI85, CALC_TI86, ...
    std::string comment;
    int entries = 0;
    std::string name;  // of the first variable
    int type = 0;
    Bytes data;                     // the variable's data: for a string, its length word, then the string
    bool checksum_matches = false;  // the library's sum of what it read equals the stored one
};

// Reads the file with the library, started and stopped around the read.
PeerStringFile read_with_ti_library(const std::filesystem::path& file);
