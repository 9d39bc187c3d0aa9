// far_memory.cpp -- far memory is plain heap memory on a flat machine.
#include "platform/far_memory.h"

#include <cstdlib>

namespace {
int failures_left = 0;
}

void* far_alloc(std::size_t bytes)
{
    if (failures_left > 0) {
        --failures_left;
        return nullptr;
    }
    return std::malloc(bytes);
}

void far_free(void* block) { std::free(block); }

void far_memory_fail_next(int count) { failures_left = count; }
