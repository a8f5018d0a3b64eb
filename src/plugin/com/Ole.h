// The COM headers, and what every user of them needs.
#pragma once

#include "kxbase/KXPtr.h"
#include "os/win/Windows.h"

#include <ole2.h>
#include <olectl.h>

#include <new>
#include <type_traits>

namespace com {

// Lets a call fill a KXPtr through an out parameter: site->GetContainer(Out(container)).
template <class Interface>
class Out {
public:
    explicit Out(KXPtr<Interface>& target) : m_target(target) {}
    ~Out() { m_target = KXPtr<Interface>::Adopt(m_pointer); }
    Out(const Out&) = delete;
    Out& operator=(const Out&) = delete;

    operator Interface**() { return &m_pointer; }
    operator void**() { return reinterpret_cast<void**>(&m_pointer); }

private:
    KXPtr<Interface>& m_target;
    Interface* m_pointer = nullptr;
};

// Null when there is no object, or it lacks the interface.
template <class Interface>
KXPtr<Interface> Query(IUnknown* object)
{
    KXPtr<Interface> result;
    if (object)
        object->QueryInterface(__uuidof(Interface), Out(result));
    return result;
}

// Sets an out parameter.
template <class Target, class Value>
HRESULT Give(Target* out, Value value)
{
    if (!out)
        return E_POINTER;
    *out = value;
    return S_OK;
}

// Sets an out parameter to a new reference, or to null.
template <class Target, class Interface>
HRESULT GiveReference(Target** out, Interface* object)
{
    return out ? Give(out, KXRetain(object).Detach()) : E_POINTER;
}

// Runs the body of a COM method, which no exception may leave. A body without a result means S_OK.
template <class Body>
HRESULT Guard(Body&& body) noexcept
{
    try {
        if constexpr (std::is_void_v<decltype(body())>)
            return body(), S_OK;
        else
            return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

// IUnknown for a small object on the heap. It is made with one reference.
template <class First, class... Others>
class Implements : public First, public Others... {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        *out = iid == IID_IUnknown || iid == __uuidof(First) ? static_cast<First*>(this) : nullptr;
        ((*out = iid == __uuidof(Others) ? static_cast<Others*>(this) : *out), ...);
        return *out ? (AddRef(), S_OK) : E_NOINTERFACE;
    }

    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(InterlockedIncrement(&m_references)); }
    STDMETHODIMP_(ULONG) Release() override
    {
        const LONG left = InterlockedDecrement(&m_references);
        if (left == 0)
            delete this;
        return ULONG(left);
    }

protected:
    virtual ~Implements() = default;

private:
    LONG m_references = 1;
};

} // namespace com
