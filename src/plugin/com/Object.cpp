#include "plugin/com/Object.h"

namespace com {
namespace {

class ClassFactory final : public Implements<IClassFactory> {
public:
    explicit ClassFactory(CreateObject create) : m_create(create) {}

    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override
    {
        if (FAILED(Give(out, nullptr)))
            return E_POINTER;
        if (outer && iid != IID_IUnknown)
            return CLASS_E_NOAGGREGATION;
        return Guard([&] { return KXPtr<IUnknown>::Adopt(m_create(outer)->Inner())->QueryInterface(iid, out); });
    }

    STDMETHODIMP LockServer(BOOL lock) override
    {
        lock ? LockModule() : UnlockModule();
        return S_OK;
    }

private:
    ModuleLock m_moduleLock;
    const CreateObject m_create;
};

} // namespace

STDMETHODIMP Object::InnerUnknown::QueryInterface(REFIID iid, void** out)
{
    IUnknown* found = iid == IID_IUnknown ? this : m_object.FindInterface(iid);
    const HRESULT result = GiveReference(out, found);
    return SUCCEEDED(result) && !found ? E_NOINTERFACE : result;
}

STDMETHODIMP_(ULONG) Object::InnerUnknown::Release()
{
    if (m_references > 1)
        return --m_references;
    // The last reference is kept, so that those taken meanwhile do not end the object a second time.
    m_object.FinalRelease();
    delete &m_object;
    return 0;
}

KXPtr<IClassFactory> MakeClassFactory(CreateObject create)
{
    return KXMake<ClassFactory>(create);
}

} // namespace com
