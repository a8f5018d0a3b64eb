#pragma once

#include "kxhost/EventSink.h"
#include "kxhost/Site.h"

enum class Embedding {
    Quick,      // by IQuickActivate, as a browser does it
    Registered, // made through the registry, and set up one call at a time
    Atl,        // in the container of the system's atl.dll
};

// One active control with its events connected. Destruction closes it.
class HostedControl {
public:
    HostedControl(KXPtr<IUnknown> control, HWND parent, const RECT& position, Embedding embedding,
                  const PageAddress& page);
    ~HostedControl();
    HostedControl(const HostedControl&) = delete;
    HostedControl& operator=(const HostedControl&) = delete;

    IDispatch* Dispatch() const { return m_dispatch.Get(); }
    EventSink& Events() const { return *m_sink; }
    void Move(const RECT& position);

private:
    void ActivateInOwnSite(HWND parent, const RECT& position, bool quickly, const PageAddress& page);
    void AttachToAtl(HWND parent, const RECT& position);

    const KXPtr<IDispatch> m_dispatch;
    const KXPtr<IOleObject> m_object;
    const KXPtr<EventSink> m_sink;
    KXPtr<IConnectionPoint> m_eventPoint;
    DWORD m_cookie = 0;
    // One or the other.
    KXPtr<Site> m_site;
    HWND m_atlWindow = nullptr;
};
