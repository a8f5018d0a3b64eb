#pragma once

// A cell's current tool, as the page numbers them. Any other number is a tool that does nothing.
enum DrawKind : int {
    kNoDrawKind = -1,
    kDrawSmartLine = 0,
    kDrawSmartArea = 1,
    kDrawMotionGrid = 2,
    kDrawFilledCover = 3,
    kDrawOutlinedCover = 4,
    kDrawTime = 5,
    kDrawChannelName = 6,
    kDrawLineCount = 7,
    kDraw3DRect = 8,
    kDrawCharacters = 9,
    kDrawRecordTime = 10,
    kDrawSelection = 11,
    kDrawSmartLineEx = 12,
    kDrawOSDRects = 13,
    kDrawStatus = 14, // nothing reports a status, so it shows nothing
    kDrawLineWithBoxes = 16,
    kDrawAreaWithBoxes = 17,
    kDrawGridWithBoxes = 18,
};
