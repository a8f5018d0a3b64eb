// The texts in which a page gives and gets the shapes of the drawing tools. What does not match its form reads as 0.
#pragma once

#include "KXMedia/KXGeometry.h"
#include "KXPanel/tools/MotionMask.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

// "1,2" and "{1,2}".
KXPoint ParsePoint(std::string_view text);
KXPoint ParseBracedPoint(std::string_view text);
std::string FormatPoint(KXPoint point);
std::string FormatBracedPoint(KXPoint point);

// "{1,2},{3,4}" and "{{1,2,3,4},{5,6,7,8}}". Both give `count` items, however many the text has, but at most `limit`.
std::vector<KXPoint> ParsePointList(std::string_view text, int count, int limit);
std::vector<KXRect> ParseRectList(std::string_view text, int count, int limit);
// "2:{{1,2},{3,4}}" and "1:{{1,2,3,4}}".
std::string FormatPointList(std::span<const KXPoint> points);
std::string FormatRectList(int count, std::span<const KXRect> rects);

// "{1010},{0101}". Rows and digits beyond the mask are left out; the formatted text always holds all of it.
MotionMask ParseMotionGrid(std::string_view text);
std::string FormatMotionGrid(const MotionMask& mask);
