#include "plugin/com/ConnectionPoint.h"

#include "plugin/com/Module.h"

namespace com {
namespace {

using Connection = std::pair<DWORD, KXPtr<IDispatch>>;

// What an enumerator hands out for an item that it holds.
CONNECTDATA HandOut(Connection connection)
{
    return {connection.second.Detach(), connection.first};
}

IConnectionPoint* HandOut(KXPtr<IConnectionPoint> point)
{
    return point.Detach();
}

// Goes through a copy of the items, as they were when it was made.
template <class Interface, class Item>
class Enumerator final : public Implements<Interface> {
public:
    explicit Enumerator(std::vector<Item> items, size_t position = 0) : m_items(std::move(items)), m_position(position)
    {
    }

    STDMETHODIMP Next(ULONG count, decltype(HandOut(Item()))* out, ULONG* fetched) override
    {
        if (!out || (count != 1 && !fetched))
            return E_POINTER;
        ULONG given = 0;
        while (given < count && m_position < m_items.size())
            out[given++] = HandOut(m_items[m_position++]);
        Give(fetched, given);
        return given == count ? S_OK : S_FALSE;
    }

    STDMETHODIMP Skip(ULONG count) override
    {
        const size_t skipped = std::min<size_t>(count, m_items.size() - m_position);
        m_position += skipped;
        return skipped == count ? S_OK : S_FALSE;
    }

    STDMETHODIMP Reset() override
    {
        m_position = 0;
        return S_OK;
    }

    STDMETHODIMP Clone(Interface** out) override
    {
        return Guard([&] { return GiveReference(out, KXMake<Enumerator>(m_items, m_position).Get()); });
    }

private:
    ModuleLock m_moduleLock;
    const std::vector<Item> m_items;
    size_t m_position;
};

template <class Interface, class Item>
HRESULT Enumerate(Interface** out, std::vector<Item> items)
{
    return GiveReference(out, KXMake<Enumerator<Interface, Item>>(std::move(items)).Get());
}

} // namespace

HRESULT ConnectionPoint::EnumerateSelf(IEnumConnectionPoints** out)
{
    return Guard([&] { return Enumerate(out, std::vector{KXRetain<IConnectionPoint>(this)}); });
}

STDMETHODIMP ConnectionPoint::QueryInterface(REFIID iid, void** out)
{
    if (iid == IID_IUnknown || iid == IID_IConnectionPoint)
        return GiveReference<void, IConnectionPoint>(out, this);
    Give(out, nullptr);
    return E_NOINTERFACE;
}

STDMETHODIMP ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** out)
{
    return GiveReference(out, &m_container);
}

STDMETHODIMP ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie)
{
    if (FAILED(Give(cookie, 0)) || !sink)
        return E_POINTER;
    KXPtr<IDispatch> target;
    sink->QueryInterface(m_events, Out(target));
    if (!target)
        target = Query<IDispatch>(sink);
    if (!target)
        return CONNECT_E_CANNOTCONNECT;
    return Guard([&] {
        m_sinks[++m_lastCookie] = target;
        *cookie = m_lastCookie;
    });
}

STDMETHODIMP ConnectionPoint::Unadvise(DWORD cookie)
{
    // The sink is released once it has left the map, as it may call back.
    return m_sinks.extract(cookie) ? S_OK : CONNECT_E_NOCONNECTION;
}

STDMETHODIMP ConnectionPoint::EnumConnections(IEnumConnections** out)
{
    return Guard([&] { return Enumerate(out, std::vector<Connection>(m_sinks.begin(), m_sinks.end())); });
}

HRESULT ConnectionPoint::Fire(DISPID event, const std::vector<Variant>& arguments)
{
    HRESULT result = S_OK;
    if (m_mayFire && !m_mayFire())
        return result;
    const auto sinks = m_sinks;
    for (const auto& [cookie, sink] : sinks) {
        Variant ignored;
        if (m_sinks.contains(cookie))
            result = Call(*sink, event, arguments, &ignored);
    }
    return result;
}

} // namespace com
