#pragma once

#include "KXPanel/tools/Canvas.h"

// Writes how long a recording has run into the top left corner of the picture's area.
void DrawRecordTime(Canvas& canvas, uint64_t seconds, const KXRect& pictureArea, int clientWidth);
