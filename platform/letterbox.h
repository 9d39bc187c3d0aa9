// letterbox.h -- where the 320 x 200 picture sits in a window, and which
// picture pixel lies under a point of the window. The picture keeps the 4:3
// shape of a VGA monitor (its pixels taller than wide), as large as fits,
// centred between black bars. Pure arithmetic, for the window host and tests.
#pragma once

constexpr int PICTURE_WIDTH = 320;
constexpr int PICTURE_HEIGHT = 200;
constexpr int ASPECT_W = 4;  // the monitor's shape
constexpr int ASPECT_H = 3;

// The picture's place in an output of w x h pixels.
struct Letterbox {
    int x;
    int y;
    int w;
    int h;
};
Letterbox letterbox(int output_w, int output_h);

// The picture pixel under output pixel (x, y). A point in the bars is moved
// to the nearest edge pixel of the picture; inside says whether it was in
// the picture itself.
struct PicturePoint {
    int x;
    int y;
    bool inside;
};
PicturePoint picture_point(const Letterbox& box, int x, int y);

// The same for a point in window coordinates when the output has other
// pixels than the window has (a high-density screen): window_w x window_h
// window units over output_w x output_h output pixels.
PicturePoint window_point(int x, int y, int window_w, int window_h, int output_w, int output_h);
