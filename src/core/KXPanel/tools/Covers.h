#pragma once

#include "KXPanel/tools/Shapes.h"

#include <vector>

inline constexpr int kMaxCovers = 8;

// The privacy covers, and the selection rectangle, which lives in the first of their slots. An empty slot is free.
class Covers {
public:
    enum class Style { Filled, Outlined, Selection };

    // The given rectangles are the first covers, and `selected` one of them (any other number selects none). Slots
    // beyond them keep what they hold. The maximum grows to their count, so that the mouse may still add covers up to
    // it, but never shrinks.
    void Set(int selected, std::span<const KXRect> rects, KXSize client);
    // Those that are not empty.
    std::vector<KXRect> Rects() const;
    int Count() const { return m_count; }
    void DeleteSelected();
    void DeleteAll();

    // Grabs a cover or its border, or begins a new one while there is room for it.
    bool Press(KXPoint point);
    void Drag(const MouseDrag& drag);
    void Release();
    void DragSelection(const MouseDrag& drag);
    void PressSelection() { m_clearOnDrag = true; }
    void Rescale(KXSize from, KXSize to);

    void Draw(Canvas& canvas, Style style) const;

private:
    template <class Predicate>
    std::optional<int> Find(Predicate predicate) const;

    std::array<KXRect, kMaxCovers> m_rects{};
    int m_maximum = 4;
    int m_count = 0;
    std::optional<int> m_selected;
    Edges m_grabbedEdges;
    std::optional<int> m_newSlot;
    bool m_clearOnDrag = false;
};
