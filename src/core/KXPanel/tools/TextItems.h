#pragma once

#include "KXPanel/tools/OsdText.h"

#include <vector>

inline constexpr int kTextItemCount = 12;

// Where a device will put its texts, whatever place they are given.
enum TextLayoutFlag : unsigned {
    kAlignLeft = 0x01,
    kAlignRight = 0x02,
    kKeepMargin = 0x04,   // from the aligned edge
    kKeepBands = 0x08,    // at the top and the bottom; only for aligned texts
    kSingleMargin = 0x10, // otherwise twice as wide
    kSingleBand = 0x20,
};

// Free texts. They show from when they are armed, whatever tool is current.
class TextItems {
public:
    void Arm() { m_armed = true; }
    // False for a bad index. With a negative coordinate the item keeps its place.
    bool Set(int index, KXPoint position, std::wstring_view text, bool shown, const ViewUnits& units);
    std::vector<KXPoint> Positions(const ViewUnits& units) const;

    bool Press(KXPoint point);
    void Drag(const MouseDrag& drag, unsigned layout);
    void Rescale(KXSize from, KXSize to);

    // Moves the items to where the layout flags want them first.
    void Draw(Canvas& canvas, const OsdFont& font, unsigned layout, KXSize client, KXSize picture);

private:
    struct Item : OsdText {
        bool shown = false;
        // The first layout after the page's call is no move by the operator.
        bool settling = false;
    };

    std::array<Item, kTextItemCount> m_items;
    bool m_armed = false;
    std::optional<size_t> m_grabbed;
};
