// far_memory.h -- memory outside the program's data segment.
// init_graphics() takes the frame buffer from here.
#pragma once

#include <cstddef>

// A block of at least `bytes` bytes, or nullptr when none is free.
// Never released: what it holds lives for the whole run.
void* far_alloc(std::size_t bytes);

// Test hook: the next `count` calls of far_alloc fail as if memory were full.
void far_memory_fail_next(int count);
