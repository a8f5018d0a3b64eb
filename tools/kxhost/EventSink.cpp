/*
 * Receives a control's events and passes each to the functions that wait for its name. Events
 * arrive as numbers, so the constructor fetches the description of the control's default event
 * interface, and OnCall looks the names up in it.
 */
#include "kxhost/EventSink.h"

EventSink::EventSink(IUnknown& control)
{
    const auto classInfo = com::Query<IProvideClassInfo2>(&control);
    KXPtr<ITypeInfo> coclass;
    KXPtr<ITypeLib> library;
    Check(classInfo->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &m_interface), "GetGUID");
    Check(classInfo->GetClassInfo(com::Out(coclass)), "GetClassInfo");
    Check(coclass->GetContainingTypeLib(com::Out(library), nullptr), "GetContainingTypeLib");
    Check(library->GetTypeInfoOfGuid(m_interface, com::Out(m_description)), "GetTypeInfoOfGuid");
}

STDMETHODIMP EventSink::QueryInterface(REFIID iid, void** out)
{
    // The event interface is a dispatch interface, so the IDispatch part can stand in for it.
    return SimpleDispatch::QueryInterface(iid == m_interface ? IID_IDispatch : iid, out);
}

com::Variant EventSink::OnCall(DISPID id, const Arguments& arguments)
{
    com::Variant name;
    Check(m_description->GetDocumentation(id, &name.bstrVal, nullptr, nullptr, nullptr), "naming an event");
    // Set only now: had the lookup failed, the variant would still count as empty.
    name.vt = VT_BSTR;
    // Handlers of every event get the name as an extra first argument; the others get the
    // arguments alone.
    Arguments withName = arguments;
    withName.insert(withName.begin(), name);

    // A handler may add handlers, or destroy the control.
    const auto handlers = m_handlers;
    for (const auto& [wanted, function] : handlers) {
        if (wanted == kEveryEvent)
            com::Call(*function, DISPID_VALUE, withName);
        else if (wanted == name.ToText())
            com::Call(*function, DISPID_VALUE, arguments);
    }
    return {};
}
