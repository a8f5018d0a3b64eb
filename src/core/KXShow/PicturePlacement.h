// Where a picture lies in its window.
#pragma once

#include "KXMedia/KXGeometry.h"

#include <optional>

struct KXShowDrawInfo;

// In every mode but GivenRatio, a picture whose aspect lies strictly between 1 and 2 is stretched over the window.
enum KXDisplayMode : int {
    kDisplayDefault = 0,
    kDisplayGivenRatio = 1,
    kDisplayPictureRatio = 2,
    kDisplayFullScreenFit = 3,
};

struct DisplayAspect {
    int mode = kDisplayDefault;
    float ratio = 1;
};

inline bool IsStretchedAspect(double aspect)
{
    return aspect > 1 && aspect < 2;
}

// The picture's rectangle between its black bars.
KXRect FitPicture(KXSize window, KXSize picture, DisplayAspect aspect);

// The part of a picture that a relative zoom rectangle shows; all of a side for which the zoom is empty.
KXRect ZoomedSource(KXSize picture, const KXRect& zoom);

// The whole picture in the window's client coordinates. Zoomed, it reaches beyond the window; otherwise it is fitted,
// or stretched when there is no aspect.
KXRect PlacePicture(const KXShowDrawInfo& info, std::optional<DisplayAspect> aspect);
