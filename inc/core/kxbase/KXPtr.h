#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

// Holds one reference to anything that has AddRef and Release.
template <class T>
class KXPtr {
public:
    KXPtr() = default;
    KXPtr(std::nullptr_t) {}
    KXPtr(const KXPtr& other) : KXPtr(Retain(other.m_object)) {}
    KXPtr(KXPtr&& other) noexcept : m_object(other.Detach()) {}
    template <class Derived, class = std::enable_if_t<std::is_convertible_v<Derived*, T*>>>
    KXPtr(KXPtr<Derived> other) : m_object(other.Detach())
    {
    }
    ~KXPtr() { Reset(); }

    KXPtr& operator=(KXPtr other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }

    // Takes over the caller's reference, such as the first one of a new object.
    static KXPtr Adopt(T* object)
    {
        KXPtr result;
        result.m_object = object;
        return result;
    }

    // Adds a reference of its own, as for a packet that an event lends.
    static KXPtr Retain(T* object)
    {
        if (object)
            object->AddRef();
        return Adopt(object);
    }

    void Reset()
    {
        if (T* object = Detach())
            object->Release();
    }

    // Hands the reference to the caller.
    [[nodiscard]] T* Detach() { return std::exchange(m_object, nullptr); }

    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    bool operator==(const KXPtr&) const = default;
    bool operator==(const T* object) const { return m_object == object; }
    bool operator==(std::nullptr_t) const { return m_object == nullptr; }

private:
    T* m_object = nullptr;
};

template <class T, class... Arguments>
KXPtr<T> KXMake(Arguments&&... arguments)
{
    return KXPtr<T>::Adopt(new T(std::forward<Arguments>(arguments)...));
}

template <class T>
KXPtr<T> KXRetain(T* object)
{
    return KXPtr<T>::Retain(object);
}

// Null, with the reference released, when the object is no T.
template <class T, class From>
KXPtr<T> KXCast(const KXPtr<From>& object)
{
    return KXPtr<T>::Retain(dynamic_cast<T*>(object.Get()));
}
