#include "plugin/flat/DrawingFunctions.h"

#include "KXPanel/win/CellDrawing.h"
#include "KXPanel/win/TextBitmap.h"
#include "os/CodePage.h"
#include "plugin/flat/Addressing.h"

namespace {

constexpr unsigned kKindMaskBits = 32;

template <int noPanel = kFailed, class Action>
int WithTools(IMRVVideoPanel* panel, int view, Action&& action)
{
    return WithCell<noPanel>(panel, view, [&](IMRVVideoView& cell) { return action(cell.Drawing()); });
}

// From now on, and for every later stream, the player emits the kind's draw event.
void AttachDrawKind(IMRVPlayer& player, int kind)
{
    const uint32_t bit = 1u << (unsigned(kind) % kKindMaskBits);
    if (player.GetDrawKindMask() & bit)
        return;
    player.SetDrawKindMask(player.GetDrawKindMask() | bit);
    player.SetDrawCallback(int(unsigned(kind) % kKindMaskBits), true);
}

} // namespace

int KXCore_ViewStartDraw(IMRVVideoPanel* panel, int view, int kind)
{
    if (!panel)
        return kFailed;
    panel->SetDrawing(true);
    panel->StartDraw(view, kind);
    return WithPlayer(panel, view, [=](auto& player) { AttachDrawKind(player, kind); });
}

int KXCore_ViewSetDrawRange(IMRVVideoPanel* panel, int view, KXPoint origin)
{
    return WithTools(panel, view, [&](auto& tools) { tools.SetOrigin(origin); });
}

int KXCore_ViewClearDraw(IMRVVideoPanel* panel, int view)
{
    return WithCell(panel, view, [](auto& cell) {
        cell.Drawing().ClearDraw();
        cell.Invalidate();
    });
}

int KXCore_ViewShowRecordTime(IMRVVideoPanel* panel, int view, bool show)
{
    return WithCell(panel, view, [=](IMRVVideoView& cell) {
        if (show)
            KXCore_ViewStartDraw(panel, view, kDrawRecordTime);
        else
            cell.SetDrawKind(kNoDrawKind);
        panel->EnableZoom(view, true);
    });
}

int KXCore_ViewDrawSmartLine(IMRVVideoPanel* panel, int view, int number, int direction, KXPoint first, KXPoint second)
{
    return WithTools(panel, view, [&](auto& tools) { tools.DrawSmartLine(number, direction, first, second); });
}

int KXCore_ViewDrawSmartLineEx(IMRVVideoPanel* panel, int view, int number, int direction, int maximum,
                               std::span<const KXPoint> points)
{
    return WithTools(panel, view,
                     [&](auto& tools) { return tools.DrawSmartLineEx(number, direction, maximum, points); });
}

int KXCore_ViewDrawSmartArea(IMRVVideoPanel* panel, int view, int number, std::span<const KXPoint> points)
{
    return WithTools(panel, view, [&](auto& tools) { tools.DrawSmartArea(number, points); });
}

int KXCore_ViewGetSmartPoints(IMRVVideoPanel* panel, int view, int kind, std::vector<KXPoint>& points)
{
    return WithTools(panel, view, [&](auto& tools) { points = tools.GetSmartPoints(kind); });
}

int KXCore_ViewGetSmartRects(IMRVVideoPanel* panel, int view, int kind, std::vector<KXRect>& rects)
{
    return WithTools(panel, view, [&](auto& tools) { rects = tools.GetSmartRects(kind); });
}

int KXCore_ViewDrawMotionDetection(IMRVVideoPanel* panel, int view, int rows, int columns, const MotionMask& mask)
{
    return WithTools(panel, view, [&](auto& tools) { tools.DrawMotionDetection(rows, columns, mask, false); });
}

int KXCore_ViewForceDrawMotionDetection(IMRVVideoPanel* panel, int view, int rows, int columns, const MotionMask& mask)
{
    return WithTools(panel, view, [&](auto& tools) { tools.DrawMotionDetection(rows, columns, mask, true); });
}

int KXCore_ViewGetMotionDetection(IMRVVideoPanel* panel, int view, MotionMask& mask)
{
    return WithTools(panel, view, [&](auto& tools) { mask = tools.GetMotionDetection(); });
}

int KXCore_ViewDrawAreaCover(IMRVVideoPanel* panel, int view, int selected, std::span<const KXRect> rects)
{
    return WithTools(panel, view, [&](auto& tools) { tools.DrawAreaCover(selected, rects); });
}

int KXCore_ViewGetAreaRect(IMRVVideoPanel* panel, int view, std::vector<KXRect>& rects, int& count)
{
    return WithTools(panel, view, [&](auto& tools) { rects = tools.GetAreaRect(count); });
}

int KXCore_PanelDeleteSelectCover(IMRVVideoPanel* panel, int view)
{
    return WithTools(panel, view, [&](auto& tools) { tools.DeleteSelectCover(); });
}

int KXCore_ViewDeleteAllCover(IMRVVideoPanel* panel, int view)
{
    return WithTools(panel, view, [&](auto& tools) { tools.DeleteAllCover(); });
}

int KXCore_ViewDrawOSDRect(IMRVVideoPanel* panel, int view, std::span<const KXRect> rects)
{
    return WithTools(panel, view, [&](auto& tools) { tools.DrawOSDRect(rects); });
}

int KXCore_ViewDrawTime(IMRVVideoPanel* panel, int view, KXPoint position)
{
    return WithTools(panel, view, [&](auto& tools) { tools.DrawTime(position); });
}

int KXCore_ViewDrawChannelName(IMRVVideoPanel* panel, int view, KXPoint position, std::string_view name)
{
    return WithTools(panel, view, [&](auto& tools) { tools.DrawChannelName(position, os::AnsiToWide(name)); });
}

int KXCore_ViewGetOSDPosition(IMRVVideoPanel* panel, int view, int item, KXPoint& position)
{
    return WithTools(panel, view, [&](auto& tools) { position = tools.GetOSDPosition(item); });
}

int KXCore_ViewDrawOSDSetFont(IMRVVideoPanel* panel, int view, std::string_view face, int size)
{
    return WithTools(panel, view, [&](auto& tools) { tools.SetOSDFont(os::AnsiToWide(face), size); });
}

int KXCore_ViewClearOSD(IMRVVideoPanel* panel, int view, unsigned mask)
{
    return WithTools(panel, view, [&](auto& tools) { tools.ClearOSD(mask); });
}

int KXCore_ViewDrawCharacter(IMRVVideoPanel* panel, int view, KXPoint position, int index, std::string_view text,
                             bool show)
{
    return WithTools(panel, view,
                     [&](auto& tools) { return tools.DrawCharacter(position, index, os::AnsiToWide(text), show); });
}

int KXCore_ViewSetTextOverlayMargin(IMRVVideoPanel* panel, int view, unsigned flags)
{
    return WithTools(panel, view, [&](auto& tools) { tools.SetTextLayout(flags); });
}

int KXCore_PanelEnableLineCount(IMRVVideoPanel* panel, int view, int part, bool show)
{
    return WithTools<kWrongState>(panel, view, [&](auto& tools) { tools.EnableLineCount(part, show); });
}

int KXCore_ViewDrawLineCount(IMRVVideoPanel* panel, int view, KXPoint boxCorner)
{
    return WithTools<kWrongState>(panel, view, [&](auto& tools) { tools.DrawLineCount(boxCorner); });
}

int KXCore_ViewDrawPeopleCountingRect(IMRVVideoPanel* panel, int view, KXPoint first, KXPoint second)
{
    return WithTools(panel, view, [&](auto& tools) { tools.DrawPeopleCountingRect(first, second); });
}

int KXCore_PanelGetPeopleCountingRectPoint(IMRVVideoPanel* panel, int view, std::vector<KXPoint>& points)
{
    return WithTools(panel, view, [&](auto& tools) { points = tools.GetPeopleCountingRect(); });
}

int KXCore_ViewDrawMaxObj(IMRVVideoPanel* panel, int view, KXPoint first, KXPoint second)
{
    return WithTools(panel, view, [&](auto& tools) { tools.DrawMaxObj(first, second); });
}

int KXCore_ViewDrawMinObj(IMRVVideoPanel* panel, int view, KXPoint first, KXPoint second)
{
    return WithTools(panel, view, [&](auto& tools) { tools.DrawMinObj(first, second); });
}

int KXCore_ViewGetMaxMinObj(IMRVVideoPanel* panel, int view, std::vector<KXPoint>& points)
{
    return WithTools(panel, view, [&](auto& tools) { points = tools.GetMaxMinObj(); });
}

int KXCore_ViewSetDrawTips(IMRVVideoPanel* panel, int view, const std::string& text, const std::string& picturePath)
{
    return WithTools(panel, view, [&](auto& tools) { tools.SetDrawTips(text, picturePath); });
}

int KXCore_GetSystemFonts(IMRVVideoPanel* panel, std::string& fonts)
{
    return WithPanel(panel, [&](auto& it) { fonts = GetSystemFonts(it.Window()); });
}

int KXCore_CreateTextBmp(IMRVVideoPanel* panel, const std::string& text, const TextBitmapStyle& style,
                         std::string& path)
{
    path = panel ? CreateTextBmp(text, style).value_or("") : "";
    return path.empty() ? kFailed : kOk;
}
