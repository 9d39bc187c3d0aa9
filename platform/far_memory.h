// far_memory.h -- memory outside the program's data segment.
// init_graphics() takes the frame buffer from here, the editor its tiles.
#pragma once

#include <cstddef>

// A block of at least `bytes` bytes, or nullptr when none is free.
void* far_alloc(std::size_t bytes);

// Gives a block of far_alloc() back; nullptr is ignored. What lives for the
// whole run (the frame buffer) is never given back.
void far_free(void* block);

// Test hook: the next `count` calls of far_alloc fail as if memory were full.
void far_memory_fail_next(int count);
