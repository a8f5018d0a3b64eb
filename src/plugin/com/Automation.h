/*
 * Gives a COM object its scripting interfaces, as a base class built over its dual interface. A
 * script's call goes through GetIDsOfNames and then Invoke, which both rely on type information
 * loaded from the module's type library at first use and then kept. The derived class names its
 * class and its event connection point, and may refuse calls through MayCall. QueryInterface is
 * left to it as well, with FindAutomationInterface to pick the right base.
 */
#pragma once

#include "plugin/com/ConnectionPoint.h"
#include "plugin/com/Module.h"

#include <objsafe.h>

namespace com {

// What makes an object scriptable: IDispatch for its dual interface through the module's type library, class
// information, one connection point, and the promise that untrusted scripts may call it.
template <class Dual>
class Automation : public Dual,
                   public IProvideClassInfo2,
                   public ISupportErrorInfo,
                   public IObjectSafety,
                   public IConnectionPointContainer {
public:
    STDMETHODIMP GetTypeInfoCount(UINT* count) override { return Give(count, 1); }

    STDMETHODIMP GetTypeInfo(UINT index, LCID, ITypeInfo** out) override
    {
        // There is one type description, that of the dual interface, so 0 is the only index.
        if (index != 0)
            return DISP_E_BADINDEX;
        const HRESULT loaded = LoadDualInfo();
        return FAILED(loaded) ? loaded : GiveReference(out, m_dualInfo.Get());
    }

    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        const HRESULT loaded = LoadDualInfo();
        return FAILED(loaded) ? loaded : m_dualInfo->GetIDsOfNames(names, count, ids);
    }

    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                        EXCEPINFO* exception, UINT* badArgument) override
    {
        // A method that shows a dialog or downloads lets the page run, and the page may let go of the object.
        const auto self = KXRetain<Dual>(this);
        // Asked before the type information is loaded, so a refused call never reaches the method
        // and the refusal is what Invoke returns.
        if (const HRESULT allowed = MayCall(); FAILED(allowed))
            return allowed;
        const HRESULT loaded = LoadDualInfo();
        // The type information turns the id into a call through the vtable of Dual, so methods
        // need no dispatch table. For that the pointer has to be the Dual base itself and not
        // another base of the object.
        return FAILED(loaded) ? loaded
                              : m_dualInfo->Invoke(self.Get(), id, flags, parameters, result, exception, badArgument);
    }

    // The pointer is tested here because LoadInfo hands it on to the type library as it is.
    STDMETHODIMP GetClassInfo(ITypeInfo** out) override { return out ? LoadInfo(ClassId(), out) : E_POINTER; }

    STDMETHODIMP GetGUID(DWORD kind, GUID* guid) override
    {
        // Tells a script host which event interface to implement for its handlers. Other kinds of
        // GUID are refused.
        return kind == GUIDKIND_DEFAULT_SOURCE_DISP_IID ? Give(guid, EventPoint().EventInterface()) : E_INVALIDARG;
    }

    // S_OK tells the caller that error information left after a failed call belongs to this
    // interface.
    STDMETHODIMP InterfaceSupportsErrorInfo(REFIID iid) override { return iid == __uuidof(Dual) ? S_OK : S_FALSE; }

    STDMETHODIMP GetInterfaceSafetyOptions(REFIID iid, DWORD* supported, DWORD* enabled) override
    {
        if (!supported || !enabled)
            return E_POINTER;
        // Asks the object's own QueryInterface, so interfaces that the derived class adds are
        // known too. For an unknown one both results are set to 0.
        const bool known = Has(iid);
        *supported = known ? kSupportedSafety : 0;
        *enabled = known ? m_safety : 0;
        return known ? S_OK : E_NOINTERFACE;
    }

    STDMETHODIMP SetInterfaceSafetyOptions(REFIID iid, DWORD mask, DWORD options) override
    {
        if (!Has(iid))
            return E_NOINTERFACE;
        // One bit outside the supported ones refuses the whole request, before m_safety changes.
        // Asking for safety with untrusted data therefore gets E_FAIL.
        if (mask & ~kSupportedSafety)
            return E_FAIL;
        // Bits outside the mask keep their value. From 0, mask 1 with options 1 gives 1; mask 0
        // then leaves it at 1, and mask 1 with options 0 clears it. All interfaces share this one
        // value.
        m_safety = (m_safety & ~mask) | (options & mask);
        return S_OK;
    }

    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** out) override { return EventPoint().EnumerateSelf(out); }

    STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** out) override
    {
        if (iid == EventPoint().EventInterface())
            return GiveReference(out, &EventPoint());
        // Clears the caller's pointer, so that nobody releases a stale one after the failure.
        Give(out, nullptr);
        return CONNECT_E_NOCONNECTION;
    }

protected:
    virtual REFCLSID ClassId() const = 0;
    virtual ConnectionPoint& EventPoint() = 0;
    // Asked before every call through IDispatch: a failure is the call's answer.
    virtual HRESULT MayCall() { return S_OK; }

    // For use by the derived class's QueryInterface. No reference is added here, so the caller has
    // to add it, and null means that the interface is not one of these. IUnknown is not answered
    // either.
    IUnknown* FindAutomationInterface(REFIID iid)
    {
        if (iid == IID_IDispatch || iid == __uuidof(Dual))
            return static_cast<Dual*>(this);
        // One pointer serves both because IProvideClassInfo2 extends IProvideClassInfo.
        if (iid == IID_IProvideClassInfo || iid == IID_IProvideClassInfo2)
            return static_cast<IProvideClassInfo2*>(this);
        if (iid == IID_ISupportErrorInfo)
            return static_cast<ISupportErrorInfo*>(this);
        if (iid == IID_IObjectSafety)
            return static_cast<IObjectSafety*>(this);
        return iid == IID_IConnectionPointContainer ? static_cast<IConnectionPointContainer*>(this) : nullptr;
    }

private:
    static constexpr DWORD kSupportedSafety = INTERFACESAFE_FOR_UNTRUSTED_CALLER;

    static HRESULT LoadInfo(REFGUID guid, ITypeInfo** out)
    {
        return Guard([&] {
            KXPtr<ITypeLib> library;
            const HRESULT loaded = LoadModuleTypeLibrary(library);
            return FAILED(loaded) ? loaded : library->GetTypeInfoOfGuid(guid, out);
        });
    }

    // Once loaded, the information is reused by later calls. While it is still empty, each call
    // tries the load again, so a failure is not remembered.
    HRESULT LoadDualInfo() { return m_dualInfo ? S_OK : LoadInfo(__uuidof(Dual), Out(m_dualInfo)); }

    bool Has(REFIID iid)
    {
        KXPtr<IUnknown> found;
        // The cast to Dual chooses one of several bases that each bring their own QueryInterface
        // declaration. The pointer found serves only as proof and is let go on return.
        return SUCCEEDED(static_cast<Dual*>(this)->QueryInterface(iid, Out(found)));
    }

    KXPtr<ITypeInfo> m_dualInfo;
    // Holds the options that a host has set, and starts with none, even though the object supports
    // one.
    DWORD m_safety = 0;
};

} // namespace com
