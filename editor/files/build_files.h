// build_files.h -- the inputs of the level build and the batch file that runs it.
#pragma once

// NAME.TMP (build header) and NAME.000 upward (one file per stage). 0 or -1.
int write_build_inputs(const char* name);

// MKLVL.BAT: compress, join, convert, delete. 0 or -1.
int write_build_batch(const char* name);
