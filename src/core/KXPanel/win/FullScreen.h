#pragma once

#include "KXPanel/win/SideLink.h"
#include "KXPanel/win/SidePanel.h"

#include <memory>
#include <vector>

// While one exists, the video panel and its visible side panels float over the monitor that holds the panel. A side
// panel of another thread floats and docks on its own thread, soon after.
class FullScreen {
public:
    // The side panels of the links, which may be null, take their strips from the screen in the order given.
    FullScreen(CKXWindow& panel, std::initializer_list<std::shared_ptr<SideLink>> sidePanels);
    ~FullScreen();
    FullScreen(const FullScreen&) = delete;
    FullScreen& operator=(const FullScreen&) = delete;

    // The size that the panel has when it is back in its parent.
    void SetDockedSize(KXSize size) { m_dockedSize = size; }
    // Puts the side panel of the link back ahead of the others, and forgets it. Nothing is put back once the link
    // is cut, as its side panel may be gone.
    void Release(SideLink& link);

private:
    struct Floating {
        std::shared_ptr<SideLink> link;
        KXRect dockedRect;
    };

    CKXWindow& m_panel;
    KXSize m_dockedSize;
    std::vector<Floating> m_sidePanels;
};
