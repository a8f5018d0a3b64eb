#pragma once

#include "plugin/com/Module.h"

namespace com {

// Identity and lifetime of a creatable object, alone or inside an aggregate. It is made with one reference, on Inner.
class Object {
public:
    explicit Object(IUnknown* outer) : m_controlling(outer ? outer : &m_inner) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // The IUnknown that counts this object's own references.
    IUnknown* Inner() { return &m_inner; }

protected:
    virtual ~Object() = default;

    // What the IUnknown methods of all other interfaces forward to.
    IUnknown* Controlling() const { return m_controlling; }
    // Without a new reference; null for an interface that the object lacks.
    virtual IUnknown* FindInterface(REFIID iid) = 0;
    // Runs before the destructor, while the object is whole and may still be called.
    virtual void FinalRelease() = 0;

private:
    class InnerUnknown final : public IUnknown {
    public:
        explicit InnerUnknown(Object& object) : m_object(object) {}
        STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
        STDMETHODIMP_(ULONG) AddRef() override { return ++m_references; }
        STDMETHODIMP_(ULONG) Release() override;

    private:
        Object& m_object;
        ULONG m_references = 1;
    };

    ModuleLock m_moduleLock;
    InnerUnknown m_inner{*this};
    IUnknown* const m_controlling;
};

using CreateObject = Object* (*)(IUnknown* outer);
KXPtr<IClassFactory> MakeClassFactory(CreateObject create);

} // namespace com
