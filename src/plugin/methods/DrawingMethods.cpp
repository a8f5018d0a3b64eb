#include "plugin/methods/DrawingMethods.h"

#include "KXPanel/tools/Covers.h"
#include "KXPanel/tools/DrawKind.h"
#include "KXPanel/tools/MultiLine.h"
#include "KXPanel/tools/OsdRects.h"
#include "KXPanel/win/TextBitmap.h"
#include "kxbase/KXLog.h"
#include "plugin/control/PluginCore.h"
#include "plugin/text/ShapeTexts.h"

namespace {

constexpr int kMaxAreaPoints = 10;
// Pages read the places of the first text items one by one, and the others all at once.
constexpr size_t kTextItemsReadOneByOne = 8;

KXPoint PointOf(BSTR text)
{
    return ParsePoint(Ansi(text).Text());
}

KXPoint BracedPointOf(BSTR text)
{
    return ParseBracedPoint(Ansi(text).Text());
}

} // namespace

STDMETHODIMP DrawingMethods::IStartDraw(LONG view, LONG type)
{
    return Guard([&] {
        CKXPluginCore::ViewStartDraw(m_panel, view, type);
        CKXPluginCore::ViewSetDrawRange(m_panel, view, {});
    });
}

STDMETHODIMP DrawingMethods::IClearDraw(LONG view)
{
    return Guard([&] { CKXPluginCore::ViewClearDraw(m_panel, view); });
}

STDMETHODIMP DrawingMethods::IDrawSmartLine(LONG view, LONG line, LONG direction, BSTR start, BSTR end)
{
    return Guard(
        [&] { CKXPluginCore::ViewDrawSmartLine(m_panel, view, line, direction, PointOf(start), PointOf(end)); });
}

STDMETHODIMP DrawingMethods::IDrawSmartLineEx(LONG view, LONG line, LONG direction, LONG maxPoints, BSTR points,
                                              LONG count)
{
    return Guard([&] {
        KXCore_ViewDrawSmartLineEx(m_panel, view, line, direction, maxPoints,
                                   ParsePointList(Ansi(points).Text(), count, kMaxLinePoints));
    });
}

STDMETHODIMP DrawingMethods::IDrawSmartArea(LONG view, LONG index, BSTR points, LONG count)
{
    return Guard([&] {
        CKXPluginCore::ViewDrawSmartArea(m_panel, view, index,
                                         ParsePointList(Ansi(points).Text(), count, kMaxAreaPoints));
    });
}

STDMETHODIMP DrawingMethods::IGetSmartPoints(LONG view, LONG type, BSTR* points)
{
    return Answer(points, [&] {
        std::vector<KXPoint> found;
        CKXPluginCore::ViewGetSmartPoints(m_panel, view, type, found);
        return FormatPointList(found);
    });
}

STDMETHODIMP DrawingMethods::IGetSmartRects(LONG view, LONG type, BSTR* rect)
{
    return Answer(rect, [&] {
        std::vector<KXRect> found;
        KXCore_ViewGetSmartRects(m_panel, view, type, found);
        return FormatRectList(int(found.size()), found);
    });
}

STDMETHODIMP DrawingMethods::IDrawMotionDetection(LONG view, LONG row, LONG col, BSTR region)
{
    return Guard([&] {
        CKXPluginCore::ViewDrawMotionDetection(m_panel, view, row, col, ParseMotionGrid(Ansi(region).Text()), false);
    });
}

STDMETHODIMP DrawingMethods::IForceDrawMotionDetection(LONG view, LONG row, LONG col, BSTR region)
{
    return Guard([&] {
        CKXPluginCore::ViewDrawMotionDetection(m_panel, view, row, col, ParseMotionGrid(Ansi(region).Text()), true);
    });
}

STDMETHODIMP DrawingMethods::IGetMotionDetetcion(LONG view, BSTR* region)
{
    return Answer(region, [&] {
        MotionMask mask{};
        CKXPluginCore::ViewGetMotionDetection(m_panel, view, mask);
        return FormatMotionGrid(mask);
    });
}

// The number of covers comes second, the selected one first.
STDMETHODIMP DrawingMethods::IDrawAreaCover(LONG view, LONG initNum, LONG coverNum, BSTR rect)
{
    return Guard([&] {
        CKXPluginCore::ViewDrawAreaCover(m_panel, view, initNum,
                                         ParseRectList(Ansi(rect).Text(), coverNum, kMaxCovers));
    });
}

STDMETHODIMP DrawingMethods::IGetAreaRect(LONG view, BSTR* rects)
{
    return Answer(rects, [&] {
        std::vector<KXRect> found;
        int count = 0;
        CKXPluginCore::ViewGetAreaRect(m_panel, view, found, count);
        found.resize(kMaxCovers);
        return FormatRectList(count, found);
    });
}

STDMETHODIMP DrawingMethods::IDeleteSelectCover(LONG view)
{
    return Guard([&] { CKXPluginCore::PanelDeleteSelectCover(m_panel, view); });
}

STDMETHODIMP DrawingMethods::IDeleteAllCover(LONG view)
{
    return Guard([&] { CKXPluginCore::ViewDeleteAllCover(m_panel, view); });
}

STDMETHODIMP DrawingMethods::IDrawOSDRect(LONG view, BSTR rect, LONG count)
{
    return Guard([&] { KXCore_ViewDrawOSDRect(m_panel, view, ParseRectList(Ansi(rect).Text(), count, kMaxOsdRects)); });
}

STDMETHODIMP DrawingMethods::IDrawTime(LONG view, BSTR point, LONG /*format*/)
{
    return Guard([&] { CKXPluginCore::ViewDrawTime(m_panel, view, BracedPointOf(point)); });
}

STDMETHODIMP DrawingMethods::IDrawChannelName(LONG view, BSTR point, BSTR name)
{
    return Guard([&] { CKXPluginCore::ViewDrawChannelName(m_panel, view, BracedPointOf(point), Ansi(name).Text()); });
}

STDMETHODIMP DrawingMethods::IGetOSDPostion(LONG view, LONG type, BSTR* point)
{
    return Answer(point, [&] {
        KXPoint position;
        CKXPluginCore::ViewGetOSDPosition(m_panel, view, type, position);
        return FormatBracedPoint(position);
    });
}

STDMETHODIMP DrawingMethods::IDrawOSDSetFont(LONG view, BSTR fontType, LONG fontSize)
{
    return Guard([&] { KXCore_ViewDrawOSDSetFont(m_panel, view, Ansi(fontType).Text(), fontSize); });
}

STDMETHODIMP DrawingMethods::IClearOSD(LONG view, USHORT typeMask)
{
    return Guard([&] { CKXPluginCore::ViewClearOSD(m_panel, view, typeMask); });
}

STDMETHODIMP DrawingMethods::IDrawCharacter(LONG view, BSTR point, LONG index, BSTR character, LONG show)
{
    return Guard([&] {
        KXCore_ViewDrawCharacter(m_panel, view, BracedPointOf(point), index, Ansi(character).Text(), show != 0);
    });
}

STDMETHODIMP DrawingMethods::IGetCharacterPoints(LONG view, LONG index, BSTR* points)
{
    return Answer(points, [&] {
        std::vector<KXPoint> found;
        CKXPluginCore::ViewGetSmartPoints(m_panel, view, kDrawCharacters, found);
        const bool readable = size_t(index) < std::min(found.size(), kTextItemsReadOneByOne);
        return readable ? FormatPoint(found[size_t(index)]) : std::string();
    });
}

STDMETHODIMP DrawingMethods::IDrawLineCount(LONG view, BSTR point)
{
    return Guard([&] { CKXPluginCore::ViewDrawLineCount(m_panel, view, PointOf(point)); });
}

STDMETHODIMP DrawingMethods::IEnableLineCount(LONG view, LONG type, LONG enable)
{
    return Guard([&] { CKXPluginCore::PanelEnableLineCount(m_panel, view, type, enable != 0); });
}

STDMETHODIMP DrawingMethods::IDrawPeopleCountingRect(LONG view, BSTR start, BSTR end)
{
    return Guard([&] { CKXPluginCore::ViewDrawPeopleCountingRect(m_panel, view, PointOf(start), PointOf(end)); });
}

STDMETHODIMP DrawingMethods::IDGetPeopleCountingRectPoint(LONG view, BSTR* points)
{
    return Answer(points, [&] {
        std::vector<KXPoint> found;
        CKXPluginCore::PanelGetPeopleCountingRectPoint(m_panel, view, found);
        return FormatPointList(found);
    });
}

STDMETHODIMP DrawingMethods::IDrawMaxObj(LONG view, BSTR start, BSTR end)
{
    return Guard([&] { CKXPluginCore::ViewDrawMaxObj(m_panel, view, PointOf(start), PointOf(end)); });
}

STDMETHODIMP DrawingMethods::IDrawMinObj(LONG view, BSTR start, BSTR end)
{
    return Guard([&] { CKXPluginCore::ViewDrawMinObj(m_panel, view, PointOf(start), PointOf(end)); });
}

STDMETHODIMP DrawingMethods::IGetMaxMinObj(LONG view, BSTR* points)
{
    return Answer(points, [&] {
        std::vector<KXPoint> found;
        CKXPluginCore::ViewGetMaxMinObj(m_panel, view, found);
        return FormatPointList(found);
    });
}

STDMETHODIMP DrawingMethods::IDSetTextOverlayMargin(LONG view, LONG index)
{
    return Guard([&] { CKXPluginCore::ViewSetTextOverlayMargin(m_panel, view, unsigned(index)); });
}

STDMETHODIMP DrawingMethods::IDSetDrawTips(LONG view, BSTR tips)
{
    return Guard([&] {
        const std::string text = Ansi(tips).Text();
        KX_Log("IDSetDrawTips szTips = %s\n", text.c_str());
        CKXPluginCore::ViewSetDrawTips(m_panel, view, text);
    });
}

STDMETHODIMP DrawingMethods::IGetSystemFonts(BSTR* fonts)
{
    return Answer(fonts, [&] {
        std::string names;
        KXCore_GetSystemFonts(m_panel, names);
        return names;
    });
}

STDMETHODIMP DrawingMethods::ICreateTextBmp(BSTR fontName, LONG fontSize, BSTR context, LONG direction, LONG bold,
                                            LONG italic, LONG outLine, LONG /*resizeWidth*/, LONG /*resizeHeight*/,
                                            BSTR* filePath)
{
    return Answer(filePath, [&] {
        const TextBitmapStyle style{Ansi(fontName).Text(), fontSize, direction, bold != 0, italic != 0, outLine != 0};
        std::string path;
        KXCore_CreateTextBmp(m_panel, Ansi(context).Text(), style, path);
        return path;
    });
}
