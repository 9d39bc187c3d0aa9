// compressor.h -- the outside level compressor that the build runs: which
// program it is, and one run of it in a folder of the build's own.
// The compressor is not part of the kit; the build fixes only its command
// line, "PROGRAM NAME.KZ NAME.0??", and that it leaves NAME.KZ behind.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "level/result.h"

// The program that is started when nothing names another.
inline constexpr const char* DEFAULT_COMPRESSOR = "KZ.EXE";
// The environment variable that names the compressor when no option does.
inline constexpr const char* COMPRESSOR_VARIABLE = "SKYVANE_COMPRESSOR";

// The option's program, else the variable's (when set and not empty), else
// DEFAULT_COMPRESSOR. The choice is one program, never split into words: a
// name with a '/' is a path (taken from the working folder when relative), a
// bare name is looked up in search_path as a shell would (an empty entry is
// the working folder). The result is absolute, so that it runs the same from
// any folder. Without one, why says so in a line ("no compressor: ..."):
// NotFound for a program that is not there, System for a path the user may
// not look into, ProgramFailed for a file that is not an executable program.
Result<std::string> find_compressor(const std::optional<std::string>& option, const char* variable_value,
                                    const char* search_path);

// Runs program with args in folder, stdin from /dev/null and its stdout onto
// our stderr, and waits for it; it gets those three descriptors and no other.
// Directly, never through a shell: each argument reaches it as one word, a
// pattern such as "CASTLE.0??" unexpanded. While it runs, Ctrl+C and
// Ctrl+\ reach it alone, as with system(3), so that the caller lives on to
// clean up after it.
//
// Ok when it ended with status 0; else why not, as a phrase: ProgramFailed
// ("ended with status 3", "was ended by signal 9 (Killed)", "could not be
// started: Exec format error"), or Interrupted when Ctrl+C (or Ctrl+\) at
// the terminal ended it: the user wants to stop.
Result<void> run_program(const std::string& program, const std::vector<std::string>& args,
                         const std::filesystem::path& folder);
