// What the snapshot strip and the face-comparison list have in common.
#pragma once

#include "KXPanel/captures/RecordFeed.h"
#include "KXPanel/captures/win/Canvas.h"
#include "KXPanel/captures/win/MRVSmartSnapPic.h"
#include "KXPanel/win/SidePanel.h"

#include <atomic>
#include <vector>

// A side panel of equal child windows, each of which shows a record. It belongs to its window's thread, but for the
// operations of RecordDisplay and what SidePanel says. An item keeps its record and looks until it has a window. A
// derived class calls Close in its destructor.
template <class Item, class Record>
class CapturePanel : public CKXObject, public SidePanel, public RecordDisplay<Record> {
public:
    // Leaves every video panel that feeds it, and destroys the windows.
    void Close()
    {
        CutLinks();
        m_items.clear();
        DestroyWindow();
    }

    // Null for an index out of range.
    Item* GetView(size_t index) const { return index < m_items.size() ? m_items[index].get() : nullptr; }

    void Layout(const KXRect& rect)
    {
        MoveWindowRect(rect);
        const std::vector<KXRect> places = PlaceItems(int(m_items.size()), rect.Size());
        for (size_t index = 0; index < m_items.size(); ++index) {
            Item& item = *m_items[index];
            // An item's windows are made once it first has a place: a strip may hold hundreds that its size hides,
            // and making them all would hold the page for a second.
            if (index < places.size() && (item.Window() || item.Create(0, 0, 0, 0, Window())))
                item.MoveWindowRect(places[index]);
            if (item.Window())
                item.Show(index < places.size());
        }
        Invalidate();
    }

    // What an item shows until it has a picture. kFailed for a path that is absent, empty or too long.
    int SetDefaultImage(const char* path)
    {
        const auto picture = LoadDefaultPicture(path);
        if (!picture)
            return kFailed;
        for (const auto& item : m_items)
            item->SetImage(*picture);
        return kOk;
    }

    void SetColor(COLORREF border, COLORREF background) override
    {
        SetBackground(border);
        for (const auto& item : m_items)
            item->SetColor(background);
        RedrawWindow(Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    }

    void Place(const KXRect& rect) override { Layout(rect); }

    size_t Capacity() const override { return m_items.size(); }

    // The window's thread draws every item that changed in one go, before it takes the next change.
    void Draw() override
    {
        m_drawing = true;
        const HWND window = Window();
        if (!window || !PostMessageW(window, kMsgDrawItems, 0, 0))
            m_drawing = false;
    }
    bool IsDrawing() const override { return m_drawing; }

protected:
    // The arguments are those of each item's constructor.
    template <class... Arguments>
    bool CreateWithItems(const wchar_t* className, const KXRect& rect, HWND parent, int count,
                         const Arguments&... arguments)
    {
        if (!CreateWindowOf({.className = className}, rect, parent))
            return false;
        for (int index = 0; index < count; ++index)
            m_items.emplace_back(std::make_unique<Item>(arguments...));
        Layout(rect);
        Show(true);
        UpdateWindow(Window());
        return true;
    }

    // The places of the first items, as many as fit.
    virtual std::vector<KXRect> PlaceItems(int count, KXSize size) const = 0;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_PAINT: {
            const Canvas background(Window(), Background());
            return 0;
        }
        case kMsgDrawItems:
            UpdateWindow(Window());
            m_drawing = false;
            return 0;
        default: return SidePanel::WindowProc(message, wParam, lParam);
        }
    }

private:
    static constexpr UINT kMsgDrawItems = WM_APP;

    // Fixed while a video panel is linked.
    std::vector<std::unique_ptr<Item>> m_items;
    std::atomic<bool> m_drawing = false;
};
