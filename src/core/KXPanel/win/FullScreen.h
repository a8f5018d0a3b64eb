#pragma once

#include "KXPanel/win/SidePanel.h"

#include <vector>

// While one exists, the video panel and its visible side panels float over the monitor that holds the panel.
class FullScreen {
public:
    // The side panels, which may be null, take their strips from the screen in the order given.
    FullScreen(CKXWindow& panel, std::initializer_list<SidePanel*> sidePanels);
    ~FullScreen();
    FullScreen(const FullScreen&) = delete;
    FullScreen& operator=(const FullScreen&) = delete;

    // The size that the panel has when it is back in its parent.
    void SetDockedSize(KXSize size) { m_dockedSize = size; }
    // Puts one side panel back ahead of the others, and forgets it.
    void Release(SidePanel& sidePanel);

private:
    struct Floating {
        SidePanel* panel = nullptr;
        KXRect dockedRect;
    };

    CKXWindow& m_panel;
    KXSize m_dockedSize;
    std::vector<Floating> m_sidePanels;
};
