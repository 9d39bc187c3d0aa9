// fuzz_support.h -- what the editor's fuzz targets share: a scratch folder
// with the editor's assets, and a started editor on the headless host.
#pragma once

#include <cstdint>
#include <string>

// Called first for every input. The first call makes a fresh folder under
// the system's temporary folder, copies STD.FNT and TILS.PCX into it, makes
// it the current folder and starts the editor up on the headless host. Every
// call then removes the files an earlier input saved there and empties the
// keyboard; the level model is the caller's to set.
void fuzz_begin_input();

// Queues the keys of a typed name and Enter, for prompt_text.
void fuzz_push_name(const std::string& name);

// "" when the level model and the editor's cursors keep their bounds, else
// what broke. A finished F9 may leave current_stage at or past stage_count.
std::string fuzz_model_fault();
