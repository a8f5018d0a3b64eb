// Doubly linked lists of pointers, whose nodes serve as positions. None is thread-safe.
#pragma once

#include "kxbase/KXLog.h"
#include "kxbase/KXObject.h"
#include "kxbase/KXResult.h"

#include <cstdlib>
#include <new>
#include <type_traits>

// T is a pointer type. The list releases nothing; a class that overrides FreeData calls RemoveAll in its destructor.
template <class T>
class CKXListT : public CKXObject {
public:
    struct Node {
        Node* next;
        Node* previous;
        T element;
    };

    struct Iterator {
        Node* node;

        T operator*() const { return node->element; }
        void operator++() { node = node->next; }
        bool operator==(const Iterator&) const = default;
    };

    CKXListT() = default;
    ~CKXListT() override { RemoveAll(); }
    CKXListT(const CKXListT&) = delete;
    CKXListT& operator=(const CKXListT&) = delete;

    int GetCount() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }
    Node* GetHead() const { return m_head; }
    Node* GetTail() const { return m_tail; }
    Iterator begin() const { return {m_head}; }
    Iterator end() const { return {nullptr}; }

    // These return the new node, or null when memory ran out.
    Node* AddHead(T element) { return NewNode(nullptr, m_head, element); }
    Node* AddTail(T element) { return NewNode(m_tail, nullptr, element); }
    Node* InsertAfter(Node* node, T element) { return node ? NewNode(node, node->next, element) : AddTail(element); }
    Node* InsertBefore(Node* node, T element)
    {
        return node ? NewNode(node->previous, node, element) : AddHead(element);
    }

    // These hand the element to the caller.
    int RemoveHead(T& element) { return m_head ? RemoveAt(m_head, element) : kEmpty; }
    int RemoveTail(T& element) { return m_tail ? RemoveAt(m_tail, element) : kEmpty; }
    int RemoveAt(Node* node, T& element)
    {
        if (!node)
            return kFailed;
        element = node->element;
        FreeNode(node, false);
        return kOk;
    }

    // These release the element through FreeData.
    int RemoveNode(Node* node)
    {
        if (!node)
            return kFailed;
        FreeNode(node, true);
        return kOk;
    }

    void RemoveAll()
    {
        while (m_head)
            FreeNode(m_head, true);
    }

    Node* FindNode(T element) const
    {
        Node* node = m_head;
        while (node && node->element != element)
            node = node->next;
        return node;
    }

    // Null outside the list.
    T GetAt(int index) const
    {
        for (T element : *this) {
            if (index-- == 0)
                return element;
        }
        return nullptr;
    }

protected:
    virtual void FreeData(T /*element*/) {}

private:
    Node* NewNode(Node* previous, Node* next, T element)
    {
        Node* node = new (std::nothrow) Node{next, previous, element};
        if (!node) {
            KX_REPORT_FAILURE("CKXListT::NewNode");
            return nullptr;
        }
        (previous ? previous->next : m_head) = node;
        (next ? next->previous : m_tail) = node;
        ++m_count;
        return node;
    }

    void FreeNode(Node* node, bool release)
    {
        (node->previous ? node->previous->next : m_head) = node->next;
        (node->next ? node->next->previous : m_tail) = node->previous;
        --m_count;
        if (release)
            FreeData(node->element);
        delete node;
    }

    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    int m_count = 0;
};

enum class KXOwnership { Delete = 1, Free = 2, None = 3 };

// A list of pointers to T that releases the elements still in it.
template <class T>
class CKXListP : public CKXListT<T*> {
public:
    explicit CKXListP(KXOwnership ownership = KXOwnership::Delete) : m_ownership(ownership) {}
    ~CKXListP() override { this->RemoveAll(); }

protected:
    void FreeData(T* element) override
    {
        if (m_ownership == KXOwnership::Free)
            std::free(element);
        if constexpr (!std::is_void_v<T>) {
            if (m_ownership == KXOwnership::Delete)
                delete element;
        }
    }

private:
    const KXOwnership m_ownership;
};
