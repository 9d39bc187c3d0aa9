// letterbox.cpp -- placing the 4:3 picture and finding the pixel under a point.
#include "platform/letterbox.h"

#include <algorithm>

Letterbox letterbox(int output_w, int output_h)
{
    Letterbox box{};
    if (output_w * ASPECT_H >= output_h * ASPECT_W) {
        box.h = output_h;
        box.w = output_h * ASPECT_W / ASPECT_H;
    } else {
        box.w = output_w;
        box.h = output_w * ASPECT_H / ASPECT_W;
    }
    box.x = (output_w - box.w) / 2;
    box.y = (output_h - box.h) / 2;
    return box;
}

namespace {

// The picture pixel (0..count-1) whose stretch of output pixels holds the
// centre of output pixel at, the picture being size pixels long from start:
// the same pixel that nearest-neighbour scaling shows there.
int along(int at, int start, int size, int count, bool& inside)
{
    if (size <= 0) {
        inside = false;
        return 0;
    }
    const long long offset = static_cast<long long>(at) - start;
    if (offset < 0 || offset >= size)
        inside = false;
    const long long pixel = (2 * offset + 1) * count / (2LL * size);
    return static_cast<int>(std::clamp<long long>(offset < 0 ? 0 : pixel, 0, count - 1));
}

}  // namespace

PicturePoint picture_point(const Letterbox& box, int x, int y)
{
    PicturePoint point{0, 0, true};
    point.x = along(x, box.x, box.w, PICTURE_WIDTH, point.inside);
    point.y = along(y, box.y, box.h, PICTURE_HEIGHT, point.inside);
    return point;
}

PicturePoint window_point(int x, int y, int window_w, int window_h, int output_w, int output_h)
{
    if (window_w <= 0 || window_h <= 0)
        return {0, 0, false};
    // The centre of the window unit, in output pixels.
    const auto scaled = [](int at, int window, int output) {
        return static_cast<int>((2LL * at + 1) * output / (2LL * window));
    };
    return picture_point(letterbox(output_w, output_h), scaled(x, window_w, output_w), scaled(y, window_h, output_h));
}
