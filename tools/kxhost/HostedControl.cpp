#include "kxhost/HostedControl.h"

HostedControl::HostedControl(KXPtr<IUnknown> control, HWND parent, const RECT& position, Embedding embedding,
                             const PageAddress& page)
    : m_dispatch(com::Query<IDispatch>(control.Get())), m_object(com::Query<IOleObject>(control.Get())),
      m_sink(KXMake<EventSink>(*control))
{
    Check(com::Query<IConnectionPointContainer>(control.Get())
              ->FindConnectionPoint(m_sink->EventInterface(), com::Out(m_eventPoint)),
          "FindConnectionPoint");
    if (embedding != Embedding::Quick)
        Check(m_eventPoint->Advise(m_sink.Get(), &m_cookie), "Advise");

    if (embedding == Embedding::Atl)
        AttachToAtl(parent, position);
    else
        ActivateInOwnSite(parent, position, embedding == Embedding::Quick, page);
}

HostedControl::~HostedControl()
{
    m_eventPoint->Unadvise(m_cookie);
    m_sink->ClearHandlers();
    if (m_site) {
        m_object->Close(OLECLOSE_NOSAVE);
        m_object->SetClientSite(nullptr);
        if (const auto withSite = com::Query<IObjectWithSite>(m_object.Get()))
            withSite->SetSite(nullptr);
    } else {
        DestroyWindow(m_atlWindow);
    }
}

void HostedControl::ActivateInOwnSite(HWND parent, const RECT& position, bool quickly, const PageAddress& page)
{
    m_site = KXMake<Site>(parent, position, page);
    // As a browser hands its services to a control that supports it, before anything else.
    if (page.way == PageWay::Services)
        Check(com::Query<IObjectWithSite>(m_object.Get())->SetSite(static_cast<IOleClientSite*>(m_site.Get())),
              "SetSite");
    if (quickly) {
        QACONTAINER container{.cbSize = sizeof(container), .pClientSite = m_site.Get(), .pUnkEventSink = m_sink.Get()};
        QACONTROL answer{.cbSize = sizeof(answer)};
        Check(com::Query<IQuickActivate>(m_object.Get())->QuickActivate(&container, &answer), "QuickActivate");
        m_cookie = answer.dwEventCookie;
    } else {
        Check(m_object->SetClientSite(m_site.Get()), "SetClientSite");
    }
    Check(m_object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, m_site.Get(), 0, parent, &position), "DoVerb");
}

void HostedControl::AttachToAtl(HWND parent, const RECT& position)
{
    using Attach = HRESULT(WINAPI*)(IUnknown * control, HWND window, IUnknown * *container);
    // It stays loaded, since it replaces the window's procedure.
    const auto attach = reinterpret_cast<Attach>(
        reinterpret_cast<void*>(GetProcAddress(LoadLibraryW(L"atl.dll"), "AtlAxAttachControl")));
    if (!attach)
        throw std::runtime_error("there is no atl.dll");

    m_atlWindow = CreateWindowExW(0, L"Static", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0,
                                  0, 0, 0, parent, nullptr, nullptr, nullptr);
    Move(position);
    KXPtr<IUnknown> container;
    Check(attach(m_object.Get(), m_atlWindow, com::Out(container)), "AtlAxAttachControl");
}

void HostedControl::Move(const RECT& position)
{
    if (!m_site) {
        MoveWindow(m_atlWindow, position.left, position.top, position.right - position.left,
                   position.bottom - position.top, TRUE);
        return;
    }
    m_site->SetPosition(position);
    com::Query<IOleInPlaceObject>(m_object.Get())->SetObjectRects(&position, &position);
}
