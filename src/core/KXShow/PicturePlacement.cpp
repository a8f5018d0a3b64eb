/*
 * Works out where a whole picture lies in its window and which part of it a zoom shows.
 * PlacePicture tries the zoom first, and only without a usable one does it fit the picture by its
 * aspect or stretch it. The functions keep no state.
 */
#include "KXShow/PicturePlacement.h"

#include "KXMedia/KXShow.h"

#include <algorithm>

namespace {

// One direction of the zoomed picture, in window pixels.
struct Span {
    int start = 0;
    int length = 0;
};

// None when the zoom is too small a part of the window or the picture to be measured.
std::optional<Span> ZoomSpan(int window, int picture, int source, int zoomFrom, int zoomTo)
{
    constexpr int kCoarseShift = 10;
    const int64_t from = (int64_t(zoomFrom) * picture) >> kCoarseShift;
    const int64_t to = (int64_t(zoomTo) * picture) >> kCoarseShift;
    // Also keeps both divisions below from a zero divisor. An empty zoom ends here, and so does a
    // tiny one: 0 to 1 on a picture 1000 wide gives 1000 >> 10 = 0 for both ends.
    if (to <= from || source <= 0)
        return std::nullopt;
    // With a window of 1000, a picture of 2048, a source of 1024 and a zoom from 250 to 750, from
    // is 500 and to is 1500, so the picture starts at -500 and is 2000 long.
    return Span{int(-from * window / (to - from)), int(window / (double(source) / picture))};
}

std::optional<KXRect> PlaceZoomed(const KXShowDrawInfo& info)
{
    KXRect zoom;
    KX_RectFromRelative(zoom, info.windowRect, info.zoom);
    const auto x = ZoomSpan(info.windowRect.Width(), info.picture.width, info.source.Width(), zoom.left, zoom.right);
    const auto y = ZoomSpan(info.windowRect.Height(), info.picture.height, info.source.Height(), zoom.top, zoom.bottom);
    // One unusable direction gives up the zoom for both.
    if (!x || !y)
        return std::nullopt;
    return KXRect::FromSize({x->length, y->length}).Moved(x->start, y->start);
}

} // namespace

KXRect FitPicture(KXSize window, KXSize picture, DisplayAspect aspect)
{
    const KXRect whole = KXRect::FromSize(window);
    if (window.IsEmpty() || picture.IsEmpty())
        return whole;

    const bool ownRatio =
        aspect.mode == kDisplayDefault || aspect.mode == kDisplayPictureRatio || aspect.mode == kDisplayFullScreenFit;
    const float ratio = ownRatio ? float(double(picture.width) / picture.height) : aspect.ratio;
    // Written as a negation so that a NaN ratio is caught too. A 4:3 picture fills the window in
    // every mode but the given ratio.
    if (!(ratio > 0) || (IsStretchedAspect(ratio) && aspect.mode != kDisplayGivenRatio))
        return whole;

    // The page gives the ratio, so neither side need fit an int.
    const int width = int(std::min(float(window.height) * ratio, float(window.width)));
    const int height = int(std::min(float(window.width) / ratio, float(window.height)));
    // A 1000 by 500 picture in an 800 by 600 window has ratio 2 and height 400, so the bars are
    // 100 and the result is {0, 100, 800, 500}. An odd remainder goes to the picture, as both bars
    // are rounded down.
    if (ratio > 1 ? height < window.height : width >= window.width) {
        const int bar = (window.height - height) / 2;
        return {0, bar, window.width, window.height - bar};
    }
    const int bar = (window.width - width) / 2;
    return {bar, 0, window.width - bar, window.height};
}

KXRect ZoomedSource(KXSize picture, const KXRect& zoom)
{
    const KXRect whole = KXRect::FromSize(picture);
    KXRect source = whole;
    KXRect scaled;
    KX_RectFromRelative(scaled, whole, zoom);
    // Each direction is decided alone, and the clamps keep a zoom that reaches past the picture
    // within it.
    if (zoom.left < zoom.right) {
        source.left = std::clamp(scaled.left, 0, whole.right);
        source.right = std::clamp(scaled.right, 0, whole.right);
    }
    if (zoom.top < zoom.bottom) {
        source.top = std::clamp(scaled.top, 0, whole.bottom);
        source.bottom = std::clamp(scaled.bottom, 0, whole.bottom);
    }
    return source;
}

KXRect PlacePicture(const KXShowDrawInfo& info, std::optional<DisplayAspect> aspect)
{
    if (const std::optional<KXRect> zoomed = PlaceZoomed(info))
        return *zoomed;
    const KXSize window = info.windowRect.Size();
    return aspect ? FitPicture(window, info.picture, *aspect) : KXRect::FromSize(window);
}
