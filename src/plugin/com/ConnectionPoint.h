#pragma once

#include "plugin/com/Variant.h"

#include <functional>
#include <map>

namespace com {

// The sinks of one dispatch-only event interface. It is a member of its container, and shares its references.
class ConnectionPoint : public IConnectionPoint {
public:
    ConnectionPoint(IConnectionPointContainer& container, REFIID events) : m_container(container), m_events(events) {}

    REFIID EventInterface() const { return m_events; }
    // Asked before each event; an event that it refuses reaches no sink.
    void SetGate(std::function<bool()> mayFire) { m_mayFire = std::move(mayFire); }
    // An enumerator over this one point, for the container.
    HRESULT EnumerateSelf(IEnumConnectionPoints** out);

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override { return m_container.AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return m_container.Release(); }

    STDMETHODIMP GetConnectionInterface(IID* iid) override { return Give(iid, m_events); }
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** out) override;
    STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override;
    STDMETHODIMP Unadvise(DWORD cookie) override;
    STDMETHODIMP EnumConnections(IEnumConnections** out) override;

protected:
    ~ConnectionPoint() = default;

    // Gives the last sink's result. A sink may connect and disconnect sinks meanwhile.
    HRESULT Fire(DISPID event, const std::vector<Variant>& arguments);

private:
    IConnectionPointContainer& m_container;
    const IID m_events;
    std::map<DWORD, KXPtr<IDispatch>> m_sinks; // by cookie
    DWORD m_lastCookie = 0;
    std::function<bool()> m_mayFire;
};

} // namespace com
