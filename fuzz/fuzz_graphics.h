// fuzz_graphics.h -- the headless machine and the frame buffer, set up once
// per fuzzing process by the targets that draw without the editor.
#pragma once

#include "gfx/frame_buffer.h"
#include "platform/host_headless.h"

inline void fuzz_start_graphics()
{
    static const bool started = [] {
        headless_reset();
        init_graphics();
        return true;
    }();
    (void)started;
}
