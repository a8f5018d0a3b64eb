#pragma once

#include "KXPanel/tools/ToolSet.h"
#include "KXShow/PicturePlacement.h"

#include <mutex>

// The bits of ClearOSD.
enum OsdMask : unsigned { kOsdTime = 1u << kDrawTime, kOsdChannelName = 1u << kDrawChannelName };

// A cell's drawing tools as the page sees them: all coordinates here are in units (see ViewUnits), but the mouse's.
// The window's thread edits them while the show's thread paints them. The lock is a leaf.
class DrawingTools : public ViewTool {
public:
    int Kind() const;
    void SetKind(int kind);
    // In pixels. The text items, the multi-point line and the OSD rectangles ignore it.
    void SetOrigin(KXPoint origin);
    // Forgets every shape, the kind and the origin.
    void ClearDraw();

    void DrawSmartLine(int number, int direction, KXPoint first, KXPoint second);
    // kFailed for more points than the maximum, which is at most kMaxLinePoints.
    int DrawSmartLineEx(int number, int direction, int maximum, std::span<const KXPoint> points);
    void DrawSmartArea(int number, std::span<const KXPoint> points);
    // Empty for a kind without points, or without rectangles.
    std::vector<KXPoint> GetSmartPoints(int kind) const;
    std::vector<KXRect> GetSmartRects(int kind) const;

    // With `force`, the mouse edits the grid next rather than the object boxes.
    void DrawMotionDetection(int rows, int columns, const MotionMask& mask, bool force);
    MotionMask GetMotionDetection() const;

    // Draws the covers and selects one of them; see Covers::Set.
    void DrawAreaCover(int selected, std::span<const KXRect> rects);
    // The count includes covers that the page set empty, the rectangles do not.
    std::vector<KXRect> GetAreaRect(int& count) const;
    void DeleteSelectCover();
    void DeleteAllCover();
    void DrawOSDRect(std::span<const KXRect> rects);

    void DrawTime(KXPoint position);
    void DrawChannelName(KXPoint position, std::wstring_view name);
    // Of kDrawTime, kDrawChannelName or the box of kDrawLineCount.
    KXPoint GetOSDPosition(int item);
    void ClearOSD(unsigned mask);
    // An empty name stands for the cell's own face.
    void SetOSDFont(std::wstring_view face, int size);
    // kFailed for a bad index.
    int DrawCharacter(KXPoint position, int index, std::wstring_view text, bool shown);
    // The bits of TextLayoutFlag.
    void SetTextLayout(unsigned flags);

    void EnableLineCount(int part, bool shown);
    void DrawLineCount(KXPoint boxCorner);
    void DrawPeopleCountingRect(KXPoint first, KXPoint second);
    std::vector<KXPoint> GetPeopleCountingRect() const;

    void DrawMaxObj(KXPoint first, KXPoint second) { DrawObjectBox(ObjectBoxes::kMax, first, second); }
    void DrawMinObj(KXPoint first, KXPoint second) { DrawObjectBox(ObjectBoxes::kMin, first, second); }
    // Two corners of the maximum box, then two of the minimum box.
    std::vector<KXPoint> GetMaxMinObj() const;
    void SetTips(std::wstring_view text);

    // Draws what belongs to one of the player's draw events.
    void Paint(KXEvent event, Canvas& canvas, KXSize picture, DisplayAspect aspect);

    void OnMouseDown(KXPoint point) override;
    void OnMouseDrag(const MouseDrag& drag) override;
    void OnMouseUp(KXPoint point) override;
    void OnRightClick(KXPoint point) override;
    void OnResize(KXSize from, KXSize to) override;

protected:
    // Called without the lock.
    virtual void On3DRect(Rect3D::Result result) = 0;

private:
    void DrawObjectBox(ObjectBoxes::Which which, KXPoint first, KXPoint second);
    void PaintCurrentKind(Canvas& canvas, const KXRect& pictureArea);

    mutable std::mutex m_lock;
    ToolSet m_tools;
    ViewUnits m_units;
    OsdFont m_osdFont;
    unsigned m_textLayout = 0;
    uint64_t m_recordStartMs = 0;
};
