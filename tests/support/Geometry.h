// Makes failures print points and rectangles readably.
#pragma once

#include "KXMedia/KXGeometry.h"

#include <ostream>

// GoogleTest finds PrintTo by argument-dependent lookup, so both overloads must stay in the
// namespace of their argument types.
inline void PrintTo(const KXPoint& point, std::ostream* out)
{
    *out << '(' << point.x << ", " << point.y << ')';
}

inline void PrintTo(const KXRect& rect, std::ostream* out)
{
    *out << '{' << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom << '}';
}
