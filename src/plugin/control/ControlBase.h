#pragma once

#include "plugin/com/Automation.h"
#include "plugin/com/OleControl.h"
#include "plugin/control/Arguments.h"
#include "plugin/control/ControlMessages.h"
#include "plugin/control/Events.h"
#include "plugin/storage/ReadCheck.h"

class IMRVVideoPanel;

// What the families of methods share. Each family in methods/ implements its part of IMainWindow and keeps its own
// state; it reaches another family only as a page would, through IMainWindow. CMainWindow joins them.
// Everything runs on the window's thread; other threads use Post.
class ControlBase : public com::Automation<IMainWindow>, public com::OleControl {
public:
    ControlBase();

    STDMETHODIMP put_FillColor(OLE_COLOR colour) override { return com::Give(&m_fillColour, colour); }
    STDMETHODIMP get_FillColor(OLE_COLOR* colour) override { return com::Give(colour, m_fillColour); }

    // Safe on any thread that is stopped before the window goes. False when there is no window.
    bool Post(ControlMessage message, WPARAM wParam = 0, LPARAM lParam = 0) const;

protected:
    static constexpr int kNoZoomView = -1;

    REFCLSID ClassId() const override { return __uuidof(MainWindow); }
    com::ConnectionPoint& EventPoint() override { return m_events; }
    // A site that the administrator's list leaves out gets E_ACCESSDENIED from every method, and no event.
    HRESULT MayCall() override;

    // The site of the page, as the container tells it; asked again until the container names a page.
    const PageSite& Site();

    // Resizes the control and its child window; false while they do not exist.
    bool ResizeWindows(int width, int height);
    // The same, and the video panel with them.
    void ResizeAll(int width, int height);

    CProxy_IMainWindowEvents m_events{*this};
    // The parent of the video panel and the side panels; null while the control has no window.
    HWND m_childWindow = nullptr;
    // Null before ICreatePanel; the flat functions take that.
    IMRVVideoPanel* m_panel = nullptr;
    int m_viewCount = 0;
    int m_splitNum = 0;
    bool m_live = false;
    // The view that a double click has enlarged.
    int m_zoomView = kNoZoomView;
    bool m_drawRecordTime = false;
    // What the user has chosen in this control's dialogs for the site, and where the methods may read and write.
    SiteFiles m_siteFiles;

private:
    OLE_COLOR m_fillColour = 0;
    bool m_siteKnown = false;
};
