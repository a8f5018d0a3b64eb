#include "plugin/com/OleControl.h"

#include "plugin/com/PageUrl.h"

namespace com {
namespace {

constexpr wchar_t kWindowClass[] = L"TalmoraControl";

// The event sink of a quick activation goes to the default source interface. 0 when there is none.
DWORD ConnectEvents(IUnknown* control, IUnknown* sink)
{
    const auto classInfo = Query<IProvideClassInfo2>(control);
    const auto container = Query<IConnectionPointContainer>(control);
    GUID events{};
    KXPtr<IConnectionPoint> point;
    if (sink && classInfo && container && SUCCEEDED(classInfo->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events)))
        container->FindConnectionPoint(events, Out(point));
    DWORD cookie = 0;
    if (point)
        point->Advise(sink, &cookie);
    return cookie;
}

} // namespace

IUnknown* OleControl::FindControlInterface(REFIID iid)
{
    if (iid == IID_IOleObject)
        return static_cast<IOleObject*>(this);
    if (iid == IID_IOleControl)
        return static_cast<IOleControl*>(this);
    if (iid == IID_IOleInPlaceActiveObject)
        return static_cast<IOleInPlaceActiveObject*>(this);
    if (iid == IID_IOleWindow || iid == IID_IOleInPlaceObject || iid == IID_IOleInPlaceObjectWindowless)
        return static_cast<IOleInPlaceObjectWindowless*>(this);
    if (iid == IID_IViewObject || iid == IID_IViewObject2 || iid == IID_IViewObjectEx)
        return static_cast<IViewObjectEx*>(this);
    if (iid == IID_IDataObject)
        return static_cast<IDataObject*>(this);
    if (iid == IID_IObjectWithSite)
        return static_cast<IObjectWithSite*>(this);
    return iid == IID_IQuickActivate ? static_cast<IQuickActivate*>(this) : nullptr;
}

STDMETHODIMP OleControl::SetSite(IUnknown* site)
{
    m_objectSite = KXRetain(site);
    return S_OK;
}

STDMETHODIMP OleControl::GetSite(REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    return m_objectSite ? m_objectSite->QueryInterface(iid, out) : E_FAIL;
}

std::optional<std::wstring> OleControl::PageUrl() const
{
    // A browser's client site offers its services too.
    for (IUnknown* site : {m_objectSite.Get(), static_cast<IUnknown*>(m_clientSite.Get())}) {
        if (auto url = UrlFromServices(site))
            return url;
    }
    return UrlFromMoniker(m_clientSite.Get());
}

STDMETHODIMP OleControl::SetClientSite(IOleClientSite* site)
{
    m_clientSite = KXRetain(site);
    return S_OK;
}

STDMETHODIMP OleControl::QuickActivate(QACONTAINER* container, QACONTROL* control)
{
    if (!container || !control)
        return E_POINTER;
    if (container->cbSize < offsetof(QACONTAINER, pBindHost) || control->cbSize < sizeof(QACONTROL))
        return E_INVALIDARG;
    SetClientSite(container->pClientSite);
    SetAdvise(DVASPECT_CONTENT, 0, container->pAdviseSink);
    *control = {.cbSize = control->cbSize,
                .dwMiscStatus = kMiscStatus,
                .dwViewStatus = kViewStatus,
                .dwEventCookie = ConnectEvents(Self().Get(), container->pUnkEventSink)};
    return S_OK;
}

STDMETHODIMP OleControl::Close(DWORD)
{
    const auto self = Self();
    InPlaceDeactivate();
    if (m_sinks)
        m_sinks->SendOnClose();
    ReleaseViewSinks();
    return S_OK;
}

STDMETHODIMP OleControl::DoVerb(LONG verb, MSG*, IOleClientSite*, LONG, HWND, LPCRECT)
{
    const auto self = Self();
    switch (verb) {
    case OLEIVERB_INPLACEACTIVATE: return InPlaceActivate();
    case OLEIVERB_HIDE:
        UIDeactivate();
        Show(false);
        return S_OK;
    case OLEIVERB_OPEN:
    case OLEIVERB_DISCARDUNDOSTATE: return S_OK;
    default: break;
    }
    if (verb < OLEIVERB_UIACTIVATE)
        return E_NOTIMPL;
    // OLE wants an unknown positive verb carried out as the primary one.
    HRESULT result = InPlaceActivate();
    if (SUCCEEDED(result))
        result = UIActivate();
    return SUCCEEDED(result) && verb > OLEIVERB_PRIMARY ? OLEOBJ_S_INVALIDVERB : result;
}

STDMETHODIMP OleControl::SetExtent(DWORD aspect, SIZEL* extent)
{
    if (aspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    if (!extent)
        return E_POINTER;
    ChangeExtent(*extent);
    return S_OK;
}

STDMETHODIMP OleControl::GetExtent(DWORD aspect, SIZEL* extent)
{
    return aspect == DVASPECT_CONTENT ? Give(extent, m_extent) : DV_E_DVASPECT;
}

STDMETHODIMP OleControl::Advise(IAdviseSink* sink, DWORD* connection)
{
    const HRESULT made = m_sinks ? S_OK : CreateOleAdviseHolder(Out(m_sinks));
    return FAILED(made) ? made : m_sinks->Advise(sink, connection);
}

STDMETHODIMP OleControl::Unadvise(DWORD connection)
{
    return m_sinks ? m_sinks->Unadvise(connection) : OLE_E_NOCONNECTION;
}

STDMETHODIMP OleControl::EnumAdvise(IEnumSTATDATA** out)
{
    return m_sinks ? m_sinks->EnumAdvise(out) : Give(out, nullptr);
}

STDMETHODIMP OleControl::GetMiscStatus(DWORD aspect, DWORD* status)
{
    return Give(status, aspect == DVASPECT_CONTENT ? kMiscStatus : 0);
}

STDMETHODIMP OleControl::GetWindow(HWND* window)
{
    if (FAILED(Give(window, Window())))
        return E_POINTER;
    return Window() ? S_OK : E_FAIL;
}

OleControl::Context OleControl::ContextOf(IOleInPlaceSite& site)
{
    Context context;
    OLEINPLACEFRAMEINFO frameInfo{.cb = sizeof(frameInfo)};
    site.GetWindowContext(Out(context.frame), Out(context.document), &context.position, &context.clip, &frameInfo);
    return context;
}

void OleControl::SetActiveObject(const Context& context, IOleInPlaceActiveObject* object)
{
    for (IOleInPlaceUIWindow* window :
         {static_cast<IOleInPlaceUIWindow*>(context.frame.Get()), context.document.Get()}) {
        if (!window)
            continue;
        window->SetActiveObject(object, nullptr);
        if (object)
            window->SetBorderSpace(nullptr); // the container keeps its toolbars
    }
}

bool OleControl::Create(int x, int y, int width, int height, HWND parent)
{
    m_windowEnding = false;
    const Style style{.className = kWindowClass,
                      .classStyle = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS,
                      .classBrush = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))};
    return CreateWindowOf(style, {x, y, x + width, y + height}, parent);
}

HRESULT OleControl::InPlaceActivate()
{
    if (IsInPlaceActive()) {
        Show(true);
        return S_OK;
    }
    InPlaceDeactivate(); // the window may have gone with its parent
    const auto site = Query<IOleInPlaceSite>(m_clientSite.Get());
    if (!site)
        return E_UNEXPECTED;
    if (site->CanInPlaceActivate() != S_OK)
        return OLEOBJ_S_CANNOT_DOVERB_NOW;

    m_inPlaceSite = site;
    if (const auto extended = Query<IOleInPlaceSiteEx>(site.Get())) {
        BOOL noRedraw = FALSE;
        extended->OnInPlaceActivateEx(&noRedraw, 0);
    } else {
        site->OnInPlaceActivate();
    }

    HWND parent = nullptr;
    site->GetWindow(&parent);
    const Context context = ContextOf(*site);
    const RECT& place = context.position;
    if (!parent || !Create(place.left, place.top, place.right - place.left, place.bottom - place.top, parent)) {
        InPlaceDeactivate();
        return E_FAIL;
    }
    SetObjectRects(&context.position, &context.clip);
    Show(true);
    const HRESULT created = Guard([this] { OnCreate(); });
    if (m_clientSite)
        m_clientSite->ShowObject();
    return created;
}

HRESULT OleControl::UIActivate()
{
    if (!IsInPlaceActive())
        return OLEOBJ_S_CANNOT_DOVERB_NOW;
    if (std::exchange(m_uiActive, true))
        return S_OK;
    const auto site = m_inPlaceSite;
    if (const HRESULT allowed = site->OnUIActivate(); FAILED(allowed)) {
        m_uiActive = false;
        return allowed;
    }
    if (!HasFocus())
        SetFocus(Window());
    SetActiveObject(ContextOf(*site), this);
    return S_OK;
}

STDMETHODIMP OleControl::UIDeactivate()
{
    const auto site = m_inPlaceSite;
    if (std::exchange(m_uiActive, false) && site) {
        SetActiveObject(ContextOf(*site), nullptr);
        site->OnUIDeactivate(FALSE);
    }
    return S_OK;
}

STDMETHODIMP OleControl::InPlaceDeactivate()
{
    const auto self = Self();
    UIDeactivate();
    const auto site = std::move(m_inPlaceSite);
    DestroyControlWindow();
    if (site)
        site->OnInPlaceDeactivate();
    return S_OK;
}

void OleControl::DestroyControlWindow()
{
    if (Window() && !m_windowEnding)
        ::DestroyWindow(Window());
}

STDMETHODIMP OleControl::SetObjectRects(LPCRECT position, LPCRECT clip)
{
    if (!position)
        return E_POINTER;
    m_position = *position;
    if (!Window())
        return S_OK;

    // The container may have scrolled part of the control out of sight. The window takes the region over.
    RECT visible = m_position;
    HRGN region = nullptr;
    if (clip && IntersectRect(&visible, position, clip) && !EqualRect(&visible, position)) {
        OffsetRect(&visible, -m_position.left, -m_position.top);
        region = CreateRectRgnIndirect(&visible);
    }
    SetWindowRgn(Window(), region, TRUE);
    MoveWindow(m_position.left, m_position.top, m_position.right - m_position.left, m_position.bottom - m_position.top);
    return S_OK;
}

bool OleControl::ResizeControl(int width, int height)
{
    ChangeExtent(PixelsToHimetric(width, height));
    m_position.right = m_position.left + width;
    m_position.bottom = m_position.top + height;
    if (!IsInPlaceActive())
        return false;
    MoveWindow(m_position.left, m_position.top, width, height);
    return true;
}

bool OleControl::HasFocus() const
{
    return GetFocus() == Window() || IsChild(Window(), GetFocus());
}

void OleControl::ReportFocus(bool gained)
{
    if (const auto site = Query<IOleControlSite>(m_clientSite.Get()); site && IsInPlaceActive())
        site->OnFocus(gained);
}

LRESULT OleControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY: m_windowEnding = true; break;
    case WM_MOUSEACTIVATE: UIActivate(); break;
    case WM_SETFOCUS:
        UIActivate();
        ReportFocus(true);
        break;
    case WM_KILLFOCUS:
        if (!IsChild(Window(), reinterpret_cast<HWND>(wParam)))
            ReportFocus(false);
        break;
    default: break;
    }
    return CKXWindow::WindowProc(message, wParam, lParam);
}

} // namespace com
