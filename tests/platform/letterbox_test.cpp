// Where the picture sits in a window of any size, and which picture pixel a
// point of the window lands on.
#include <cmath>
#include <gtest/gtest.h>

#include "platform/letterbox.h"

namespace {

struct BoxCase {
    int w, h;
    Letterbox box;
};

// The window's default size, wider and taller than 4:3, full screen on a
// 5:4 and a 16:9 screen, the smallest window, and odd sizes.
const BoxCase BOX_CASES[] = {
    {960, 720, {0, 0, 960, 720}},     {700, 400, {83, 0, 533, 400}},      {500, 700, {0, 162, 500, 375}},
    {1280, 1024, {0, 32, 1280, 960}}, {1920, 1080, {240, 0, 1440, 1080}}, {320, 240, {0, 0, 320, 240}},
    {1001, 333, {278, 0, 444, 333}},  {333, 1001, {0, 376, 333, 249}},
};

TEST(Letterbox, PictureIsAsLargeAsFitsAt4To3AndCentred)
{
    for (const BoxCase& c : BOX_CASES) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        const Letterbox box = letterbox(c.w, c.h);
        EXPECT_EQ(box.x, c.box.x);
        EXPECT_EQ(box.y, c.box.y);
        EXPECT_EQ(box.w, c.box.w);
        EXPECT_EQ(box.h, c.box.h);
    }
}

// The output pixel whose centre lies nearest the centre of picture pixel i,
// the picture being size pixels long from start: where a person aims.
int aim(int start, int size, int count, int i)
{
    return start + static_cast<int>(std::lround((i + 0.5) * size / count - 0.5));
}

TEST(Letterbox, AimingAtAPixelsCentreLandsOnThatPixelAtEverySize)
{
    for (const BoxCase& c : BOX_CASES) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        const Letterbox box = letterbox(c.w, c.h);
        for (int y = 0; y < PICTURE_HEIGHT; ++y)
            for (int x = 0; x < PICTURE_WIDTH; ++x) {
                const PicturePoint p =
                    picture_point(box, aim(box.x, box.w, PICTURE_WIDTH, x), aim(box.y, box.h, PICTURE_HEIGHT, y));
                ASSERT_TRUE(p.inside && p.x == x && p.y == y)
                    << "pixel " << x << "," << y << " -> " << p.x << "," << p.y << (p.inside ? "" : " outside");
            }
    }
}

TEST(Letterbox, EveryOutputPixelOfThePictureShowsThePixelItMapsTo)
{
    // Nearest-neighbour scaling shows at output pixel o the picture pixel whose
    // stretch holds o's centre; a click there must name the same pixel, so
    // the mapping is monotonic and each picture pixel gets its share.
    for (const BoxCase& c : BOX_CASES) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        const Letterbox box = letterbox(c.w, c.h);
        int previous = -1;
        for (int o = box.x; o < box.x + box.w; ++o) {
            const int x = picture_point(box, o, box.y).x;
            const double centre = o - box.x + 0.5;
            ASSERT_LE(x * static_cast<double>(box.w) / PICTURE_WIDTH, centre) << o;
            ASSERT_GT((x + 1) * static_cast<double>(box.w) / PICTURE_WIDTH, centre) << o;
            ASSERT_TRUE(x == previous || x == previous + 1) << o;
            previous = x;
        }
        EXPECT_EQ(previous, PICTURE_WIDTH - 1);
    }
}

TEST(Letterbox, PointsInTheBarsAndOutsideAreClampedToTheEdge)
{
    struct Case {
        int w, h, x, y;
        PicturePoint point;
    };
    const Case cases[] = {
        {700, 400, 0, 0, {0, 0, false}},                                                  // left bar
        {700, 400, 82, 200, {0, 100, false}},                                             // last pixel of the left bar
        {700, 400, 83, 200, {0, 100, true}},                                              // first pixel of the picture
        {700, 400, 615, 399, {319, 199, true}},                                           // last pixel of the picture
        {700, 400, 616, 10, {319, 5, false}},                                             // right bar
        {500, 700, 250, 161, {160, 0, false}},                                            // top bar
        {500, 700, 250, 162, {160, 0, true}},   {500, 700, 250, 537, {160, 199, false}},  // bottom bar
        {960, 720, -50, 9000, {0, 199, false}},                                           // a drag beyond the window
        {960, 720, 959, 719, {319, 199, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " at " << c.x << "," << c.y);
        const PicturePoint p = picture_point(letterbox(c.w, c.h), c.x, c.y);
        EXPECT_EQ(p.x, c.point.x);
        EXPECT_EQ(p.y, c.point.y);
        EXPECT_EQ(p.inside, c.point.inside);
    }
}

TEST(Letterbox, WindowUnitsAreScaledToOutputPixels)
{
    // A high-density screen: a 480 x 360 window drawn with 960 x 720 pixels.
    PicturePoint p = window_point(240, 180, 480, 360, 960, 720);
    EXPECT_EQ(p.x, 160);
    EXPECT_EQ(p.y, 100);
    EXPECT_TRUE(p.inside);
    p = window_point(479, 359, 480, 360, 960, 720);
    EXPECT_EQ(p.x, 319);
    EXPECT_EQ(p.y, 199);
    // The same sizes: no scaling.
    p = window_point(83, 0, 700, 400, 700, 400);
    EXPECT_EQ(p.x, 0);
    EXPECT_TRUE(p.inside);
    // A window of no size (minimised) maps nothing.
    EXPECT_FALSE(window_point(0, 0, 0, 0, 0, 0).inside);
    EXPECT_FALSE(picture_point(letterbox(0, 0), 0, 0).inside);
}

}  // namespace
