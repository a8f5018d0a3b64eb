#pragma once

#include "kxbase/KXListT.h"

// Untyped pointers. An owning list releases them with free.
class CKXList : public CKXListP<void> {
public:
    explicit CKXList(bool owns = true) : CKXListP(owns ? KXOwnership::Free : KXOwnership::None) {}

    // These hand the element to the caller; null when there is none.
    void* RemoveHead() { return RemoveAt(GetHead()); }
    void* RemoveAt(Node* node)
    {
        void* element = nullptr;
        CKXListP::RemoveAt(node, element);
        return element;
    }
};

// Objects, deleted through their virtual destructor.
using CKXListOBJ = CKXListP<CKXObject>;
