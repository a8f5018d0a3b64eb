#pragma once

// The root class: whatever derives from it can be deleted through it.
class CKXObject {
public:
    virtual ~CKXObject() = default;

protected:
    constexpr CKXObject() = default;
    CKXObject(const CKXObject&) = default;
    CKXObject& operator=(const CKXObject&) = default;
};
