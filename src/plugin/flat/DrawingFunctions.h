// The flat functions of the drawing tools, which KXPanel/tools/DrawingTools.h explains. All take a null panel, and give
// 0 or a negative result. For a view that does not exist they do nothing, and leave their outputs alone.
#pragma once

#include "KXMedia/KXGeometry.h"
#include "KXPanel/tools/MotionMask.h"

#include <span>
#include <string>
#include <vector>

class IMRVVideoPanel;
struct TextBitmapStyle;

// kNullObject for a view that does not exist.
int KXCore_ViewStartDraw(IMRVVideoPanel* panel, int view, int kind);
int KXCore_ViewSetDrawRange(IMRVVideoPanel* panel, int view, KXPoint origin);
int KXCore_ViewClearDraw(IMRVVideoPanel* panel, int view);
int KXCore_ViewShowRecordTime(IMRVVideoPanel* panel, int view, bool show);

int KXCore_ViewDrawSmartLine(IMRVVideoPanel* panel, int view, int number, int direction, KXPoint first, KXPoint second);
int KXCore_ViewDrawSmartLineEx(IMRVVideoPanel* panel, int view, int number, int direction, int maximum,
                               std::span<const KXPoint> points);
int KXCore_ViewDrawSmartArea(IMRVVideoPanel* panel, int view, int number, std::span<const KXPoint> points);
int KXCore_ViewGetSmartPoints(IMRVVideoPanel* panel, int view, int kind, std::vector<KXPoint>& points);
int KXCore_ViewGetSmartRects(IMRVVideoPanel* panel, int view, int kind, std::vector<KXRect>& rects);

int KXCore_ViewDrawMotionDetection(IMRVVideoPanel* panel, int view, int rows, int columns, const MotionMask& mask);
int KXCore_ViewForceDrawMotionDetection(IMRVVideoPanel* panel, int view, int rows, int columns, const MotionMask& mask);
int KXCore_ViewGetMotionDetection(IMRVVideoPanel* panel, int view, MotionMask& mask);

// As many covers as there are rectangles, and `selected` one of them.
int KXCore_ViewDrawAreaCover(IMRVVideoPanel* panel, int view, int selected, std::span<const KXRect> rects);
int KXCore_ViewGetAreaRect(IMRVVideoPanel* panel, int view, std::vector<KXRect>& rects, int& count);
int KXCore_PanelDeleteSelectCover(IMRVVideoPanel* panel, int view);
int KXCore_ViewDeleteAllCover(IMRVVideoPanel* panel, int view);
int KXCore_ViewDrawOSDRect(IMRVVideoPanel* panel, int view, std::span<const KXRect> rects);

// Texts are in the ANSI code page.
int KXCore_ViewDrawTime(IMRVVideoPanel* panel, int view, KXPoint position);
int KXCore_ViewDrawChannelName(IMRVVideoPanel* panel, int view, KXPoint position, std::string_view name);
int KXCore_ViewGetOSDPosition(IMRVVideoPanel* panel, int view, int item, KXPoint& position);
int KXCore_ViewDrawOSDSetFont(IMRVVideoPanel* panel, int view, std::string_view face, int size);
int KXCore_ViewClearOSD(IMRVVideoPanel* panel, int view, unsigned mask);
int KXCore_ViewDrawCharacter(IMRVVideoPanel* panel, int view, KXPoint position, int index, std::string_view text,
                             bool show);
int KXCore_ViewSetTextOverlayMargin(IMRVVideoPanel* panel, int view, unsigned flags);

int KXCore_PanelEnableLineCount(IMRVVideoPanel* panel, int view, int part, bool show);
int KXCore_ViewDrawLineCount(IMRVVideoPanel* panel, int view, KXPoint boxCorner);
int KXCore_ViewDrawPeopleCountingRect(IMRVVideoPanel* panel, int view, KXPoint first, KXPoint second);
int KXCore_PanelGetPeopleCountingRectPoint(IMRVVideoPanel* panel, int view, std::vector<KXPoint>& points);

int KXCore_ViewDrawMaxObj(IMRVVideoPanel* panel, int view, KXPoint first, KXPoint second);
int KXCore_ViewDrawMinObj(IMRVVideoPanel* panel, int view, KXPoint first, KXPoint second);
int KXCore_ViewGetMaxMinObj(IMRVVideoPanel* panel, int view, std::vector<KXPoint>& points);
int KXCore_ViewSetDrawTips(IMRVVideoPanel* panel, int view, const std::string& text, const std::string& picturePath);

int KXCore_GetSystemFonts(IMRVVideoPanel* panel, std::string& fonts);
// kFailed and an empty path when the file could not be made.
int KXCore_CreateTextBmp(IMRVVideoPanel* panel, const std::string& text, const TextBitmapStyle& style,
                         std::string& path);
