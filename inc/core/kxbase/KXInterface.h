// Reference counts and flag words.
#pragma once

#include "kxbase/KXObject.h"
#include "kxbase/KXPtr.h"
#include "kxbase/KXResult.h"

#include <atomic>
#include <climits>
#include <cstdint>

// A count that starts at 1. AddRef and Release return the new count, and are called through KXPtr.
// The last Release calls FinalRelease, so a class need not override Release to be stopped and deleted.
class IKXRef {
public:
    virtual ~IKXRef() = default;
    virtual int AddRef() { return ++m_refCount; }
    virtual int Release();
    virtual int GetRefCount() const { return m_refCount; }
    // A reference, unless the last one is gone and the object is being destroyed: for a sender that holds itself
    // across an emission, as a subscriber may release it.
    bool TryAddRef()
    {
        int count = m_refCount;
        while (count > 0 && !m_refCount.compare_exchange_weak(count, count + 1)) {
        }
        return count > 0;
    }

protected:
    IKXRef() = default;
    // A copy is a new object, with one reference.
    IKXRef(const IKXRef&) {}
    IKXRef& operator=(const IKXRef&) { return *this; }

    // Deletes the object. An override stops it first, while it is still whole.
    virtual void FinalRelease() { delete this; }
    // Only counts down: for a Release that has to hold a list's lock until the object is out of the list.
    int DropRef() { return --m_refCount; }

private:
    // The count while FinalRelease runs: far from 0 either way, and never positive.
    static constexpr int kDestroying = INT_MIN / 2;

    std::atomic<int> m_refCount = 1;
};

// Null while the object is being destroyed.
template <class T>
KXPtr<T> KXTryRetain(T* object)
{
    return object && object->TryAddRef() ? KXPtr<T>::Adopt(object) : nullptr;
}

// What the module registry creates by name.
class IKXInterface : public CKXObject, public IKXRef {
public:
    // The interface family, such as "IKXStream".
    virtual const char* GetName() const = 0;
    // The implementation's name or URL scheme.
    virtual const char* GetScheme() const = 0;
};

// The mask of a bit number, which is taken modulo 32.
constexpr uint32_t KX_Bit(int number)
{
    return uint32_t(1) << (number & 31);
}

// A flag word and a value, safe on any thread. The setters return what is stored afterwards.
class IKXState {
public:
    IKXState() = default;
    IKXState(const IKXState& other) : m_flags(other.m_flags.load()), m_value(other.m_value.load()) {}
    IKXState& operator=(const IKXState& other);
    virtual ~IKXState() = default;

    virtual int SetValue(int value) { return m_value = value; }
    virtual int GetValue() const { return m_value; }
    virtual uint32_t GetFlags() const { return m_flags; }
    virtual bool TestFlag(int bit) const { return (m_flags & KX_Bit(bit)) != 0; }
    virtual uint32_t SetFlag(int bit) { return m_flags |= KX_Bit(bit); }
    virtual uint32_t ClearFlag(int bit) { return m_flags &= ~KX_Bit(bit); }
    virtual uint32_t SetFlags(uint32_t flags) { return m_flags = flags; }

private:
    std::atomic<uint32_t> m_flags = 0;
    std::atomic<int> m_value = 0;
};
