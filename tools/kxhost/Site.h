/*
 * Answers an ActiveX control that asks its container for a window, a rectangle and the URL of its
 * page. The URL goes out by one route at most: PageWay picks either the browser service or the
 * container's moniker, and the other route is then refused. The remaining calls of the OLE
 * interfaces are accepted without effect or declined, so a control can activate in place without a
 * full container around it.
 */
#pragma once

#include "kxhost/Browser.h"

#include <shlguid.h>
#include <urlmon.h>

// How the container tells the control the URL of its page, as browsers do.
enum class PageWay {
    None,     // it names no page, as a local program
    Services, // through IObjectWithSite and the site's browser service
    Moniker,  // through the client site's moniker of the container
};

// "services", "moniker", or None for anything else.
inline PageWay PageWayNamed(std::wstring_view name)
{
    // An empty name also gives Services, so a page without an address needs some other word, such
    // as "none".
    if (name == L"moniker")
        return PageWay::Moniker;
    return name == L"services" || name.empty() ? PageWay::Services : PageWay::None;
}

struct PageAddress {
    std::wstring url;
    PageWay way = PageWay::None;
};

// The container's side of one control: its place in a window, and the page that it stands for. There are no menus,
// toolbars or storage.
class Site final : public com::Implements<IOleClientSite, IOleInPlaceSite, IOleInPlaceFrame, IServiceProvider> {
public:
    Site(HWND parent, const RECT& position, PageAddress page) : m_parent(parent), m_position(position), m_page(page) {}

    // Only stores the rectangle. The control learns of it when it next calls GetWindowContext,
    // unless the caller tells it.
    void SetPosition(const RECT& position) { m_position = position; }

    STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD which, IMoniker** moniker) override
    {
        if (!moniker)
            return E_POINTER;
        *moniker = nullptr;
        // Only the container's moniker names the page; requests for the object's own or its full
        // moniker are refused.
        if (m_page.way != PageWay::Moniker || which != OLEWHICHMK_CONTAINER)
            return E_NOTIMPL;
        return CreateURLMonikerEx(nullptr, m_page.url.c_str(), moniker, URL_MK_UNIFORM);
    }

    STDMETHODIMP QueryService(REFGUID service, REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (m_page.way != PageWay::Services || service != SID_SWebBrowserApp)
            return E_NOINTERFACE;
        // Each request makes a new Browser. The local pointer lets go of it on return, so it lives
        // on through the reference that QueryInterface gave out, and is gone at once if the
        // interface was refused.
        const auto browser = KXMake<Browser>(m_page.url);
        return browser->QueryInterface(iid, out);
    }
    STDMETHODIMP GetContainer(IOleContainer**) override { return E_NOINTERFACE; }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // This one override serves both the in-place site and the frame, as both inherit it from
    // IOleWindow.
    STDMETHODIMP GetWindow(HWND* window) override { return com::Give(window, m_parent); }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
    STDMETHODIMP DiscardUndoState() override { return S_OK; }
    STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
    STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, RECT* position, RECT* clip,
                                  OLEINPLACEFRAMEINFO* frameInfo) override
    {
        // The site is its own frame, so the frame methods below answer for it. A null document
        // window means that it is the same as the frame. Position and clip are equal, so nothing
        // inside the control's rectangle is cut off. The caller's cb is kept, and the fields not
        // named become zero, which leaves the control without accelerators.
        com::GiveReference(frame, this);
        *document = nullptr;
        *position = *clip = m_position;
        *frameInfo = {.cb = frameInfo->cb, .hwndFrame = GetAncestor(m_parent, GA_ROOT)};
        return S_OK;
    }

    // There is no room for toolbars, but SetBorderSpace still succeeds, so a control that sets its
    // border anyway does not fail.
    STDMETHODIMP GetBorder(RECT*) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP InsertMenus(HMENU, OLEMENUGROUPWIDTHS*) override { return E_NOTIMPL; }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    // S_FALSE says that the key was not used here as an accelerator.
    STDMETHODIMP TranslateAccelerator(MSG*, WORD) override { return S_FALSE; }

private:
    const HWND m_parent;
    RECT m_position;
    const PageAddress m_page;
};
