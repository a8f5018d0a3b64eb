#include "KXShow/PicturePlacement.h"
#include "KXMedia/KXShow.h"
#include "KXShow/ColourMatrix.h"
#include "support/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

KXRect Zoomed(KXSize window, KXSize picture, const KXRect& zoom)
{
    return PlacePicture({.picture = picture,
                         .source = ZoomedSource(picture, zoom),
                         .windowRect = KXRect::FromSize(window).Moved(300, 200),
                         .zoom = zoom},
                        std::nullopt);
}

} // namespace

TEST(PicturePlacement, LeavesBarsWhereTheDisplayModeAsksForThem)
{
    constexpr KXRect kWhole{0, 0, 640, 360};
    const struct {
        KXSize picture;
        DisplayAspect aspect;
        KXRect expected;
    } cases[] = {
        {{704, 576}, {0, 1}, kWhole},
        {{704, 576}, {2, 1}, kWhole},
        {{704, 576}, {3, 1}, kWhole},
        {{500, 500}, {3, 4}, {140, 0, 500, 360}},
        {{360, 720}, {0, 4}, {230, 0, 410, 360}},
        {{1000, 500}, {2, 1}, {0, 20, 640, 340}},
        {{3840, 1080}, {3, 1}, {0, 90, 640, 270}},
        {{1920, 1080}, {1, 4.0f / 3}, {80, 0, 560, 360}},
        {{500, 500}, {1, 4}, {0, 100, 640, 260}},
        {{500, 500}, {1, 0}, kWhole},
        {{500, 500}, {1, NAN}, kWhole},
        {{500, 500}, {1, 1e30f}, {0, 180, 640, 180}},
        {{0, 0}, {0, 1}, kWhole},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(FitPicture(kWhole.Size(), each.picture, each.aspect), each.expected)
            << each.picture.width << " in mode " << each.aspect.mode << ", ratio " << each.aspect.ratio;
    }
    EXPECT_EQ(FitPicture({200, 400}, {500, 500}, {}), (KXRect{0, 100, 200, 300}));
}

TEST(PicturePlacement, EnlargesThePictureUntilTheZoomedPartFillsTheWindow)
{
    EXPECT_EQ(Zoomed({640, 360}, {1024, 512}, {0, 0, 32768, 32768}), (KXRect{0, 0, 1280, 720}));
    EXPECT_EQ(Zoomed({640, 360}, {1024, 512}, {32768, 49152, 65536, 65536}), (KXRect{-640, -1080, 640, 360}));
}

TEST(PicturePlacement, TakesAZoomThatCannotBeMeasuredAsNone)
{
    EXPECT_EQ(Zoomed({2, 2}, {160, 120}, {0, 0, 32768, 32768}), (KXRect{0, 0, 2, 2}));
    EXPECT_EQ(Zoomed({640, 360}, {160, 120}, {70000, 0, 90000, 65536}), (KXRect{0, 0, 640, 360}));
    EXPECT_EQ(Zoomed({640, 360}, {160, 120}, {40000, 0, 20000, 65536}), (KXRect{0, 0, 640, 360}));
    EXPECT_EQ(ZoomedSource({160, 120}, {40000, -100, 20000, 32768}), (KXRect{0, 0, 160, 60}));
}

TEST(ColourMatrix, GivesTheColoursOfTheStepwiseFormula)
{
    const auto displayed = [](float y, float u, float v) {
        std::vector<long> rgb;
        for (const auto& row : DisplayColourMatrix())
            rgb.push_back(std::lround(std::max(row[0] * y + row[1] * u + row[2] * v + row[3] * 255, 0.0f)));
        return rgb;
    };
    EXPECT_EQ(displayed(128, 128, 128), (std::vector<long>{126, 124, 127}));
    EXPECT_EQ(displayed(81, 90, 240), (std::vector<long>{241, 0, 7}));
}
