#include "KXPanel/tools/RecordTime.h"

#include "kxbase/KXString.h"
#include "os/CodePage.h"

namespace {

constexpr Colour kColour = 0x1442FF;
constexpr int kWeight = 600;
constexpr int kInset = 2;

int FontHeightFor(int clientWidth)
{
    constexpr struct {
        int narrowerThan;
        int height;
    } kHeights[] = {{50, 10}, {100, 12}, {150, 16}, {300, 20}};
    for (const auto& step : kHeights) {
        if (clientWidth < step.narrowerThan)
            return step.height;
    }
    return 24;
}

} // namespace

void DrawRecordTime(Canvas& canvas, uint64_t seconds, const KXRect& pictureArea, int clientWidth)
{
    const std::string text =
        KX_Format("REC %02d:%02d:%02d", int(seconds / 3600), int(seconds % 3600 / 60), int(seconds % 60));
    canvas.TextAt(os::AnsiToWide(text), {pictureArea.left + kInset, pictureArea.top + kInset},
                  {.height = FontHeightFor(clientWidth), .weight = kWeight}, kColour);
}
