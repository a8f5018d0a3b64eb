#pragma once

#include <array>
#include <optional>
#include <string>

// The views that the control keeps tables for. Those above play all the same.
inline constexpr int kTableViews = 128;

constexpr bool IsTableView(int view)
{
    return view >= 0 && view < kTableViews;
}

// Which of its camera's streams each view plays, and which it should play when the layout changes.
// Every operation ignores a view without a table entry.
class PreviewStreams {
public:
    // The page starts and stops a view.
    void OnStarted(int view, const std::string& url);
    void OnStopped(int view);
    // The control has switched the view to the URL. Gives the argument of IViewStreamType.
    std::string OnSwitched(int view, const std::string& url);
    // What is known of two views follows their pictures.
    void Swap(int first, int second);

    void SetPreviewMode(bool on) { m_previewMode = on; }
    void SetAllUrls(int view, std::string commaSeparated);
    // Counted from 1; a lower number means the first.
    std::optional<std::string> GetAllUrlItem(int view, int number) const;
    // The first type given for a split stays.
    void AddSplitStreamType(int split, int streamType);
    int GetSplitStreamType(int split) const;

    // The URL that a view should switch to, if any: when it is enlarged, or shrinks again, or comes on show.
    std::optional<std::string> UrlForDoubleClick(int view, int split, bool enlarged) const;
    std::optional<std::string> UrlForLayout(int view, int split) const;

private:
    struct View {
        std::string url; // as the page started it
        std::string allUrls;
        int stream = 0; // the one that plays now
    };
    struct SplitStream {
        int split = 0; // 0 marks a free entry
        int streamType = 0;
    };

    // Null unless the view may be switched.
    const View* Switchable(int view) const;
    const SplitStream* FindSplitStreamEntry(int split) const;

    std::array<View, kTableViews> m_views;
    std::array<SplitStream, 32> m_splitStreamTypes;
    bool m_previewMode = false;
};
