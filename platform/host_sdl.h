// host_sdl.h -- what the two halves of the SDL host share: the window and its
// painting (host_sdl_window.cpp), and input (host_sdl_input.cpp). Only those
// two files include it.
#pragma once

#include <SDL.h>

#include "platform/letterbox.h"

// The window, once opened; null before.
SDL_Window* sdl_window();

// Mode 0x13: the window is on the desktop.
bool sdl_window_shown();

// Paints the current picture (display memory through the DAC) letterboxed,
// when the window is shown.
void sdl_paint();

// The window's textures are gone with the render device: make them again.
// False when they cannot be made.
bool sdl_renew_textures();

void sdl_toggle_full_screen();

// Where the picture pixel under a point of the window (in SDL's window
// coordinates) is, through the picture's letterbox at the window's size now.
PicturePoint sdl_picture_point(int x, int y);

// The window was opened or shown again: input starts over, not closed.
void sdl_input_start();
