#pragma once

#include "plugin/com/Ole.h"

#include <string>
#include <string_view>
#include <vector>

namespace com {

// A new BSTR, which the caller frees; never null.
inline BSTR NewBstr(std::wstring_view text)
{
    if (BSTR result = SysAllocStringLen(text.data(), UINT(text.size())))
        return result;
    throw std::bad_alloc();
}

// All of a BSTR, with any zeros inside it. Null is empty.
inline std::wstring_view TextOf(BSTR text)
{
    return {text ? text : L"", SysStringLen(text)};
}

// A VARIANT that clears itself. An array of them is an array of VARIANTs.
class Variant : public VARIANT {
public:
    Variant() : VARIANT() {}
    Variant(int value) : Variant(LONG(value)) {}
    Variant(LONG value) : Variant() { vt = VT_I4, lVal = value; }
    Variant(std::wstring_view text) : Variant() { bstrVal = NewBstr(text), vt = VT_BSTR; }
    Variant(const std::wstring& text) : Variant(std::wstring_view(text)) {}
    Variant(IDispatch* object) : Variant() { vt = VT_DISPATCH, pdispVal = KXRetain(object).Detach(); }
    explicit Variant(const VARIANT& other) : Variant() { VariantCopyInd(this, const_cast<VARIANT*>(&other)); }
    Variant(const Variant& other) : Variant(static_cast<const VARIANT&>(other)) {}
    ~Variant() { VariantClear(this); }

    Variant& operator=(Variant other)
    {
        std::swap<VARIANT>(*this, other);
        return *this;
    }

    // Empty when the value cannot be had as that type.
    Variant As(VARTYPE type) const
    {
        Variant result;
        VariantChangeType(&result, const_cast<Variant*>(this), 0, type);
        return result;
    }
    int ToInt() const { return int(As(VT_I4).lVal); }
    std::wstring ToText() const { return std::wstring(TextOf(As(VT_BSTR).bstrVal)); }
};

// Calls a method with arguments in their written order; IDispatch takes them in reverse.
inline HRESULT Call(IDispatch& object, DISPID method, const std::vector<Variant>& arguments, VARIANT* result = nullptr)
{
    std::vector<Variant> reversed(arguments.rbegin(), arguments.rend());
    DISPPARAMS parameters{.rgvarg = reversed.data(), .cArgs = UINT(reversed.size())};
    return object.Invoke(method, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters, result, nullptr, nullptr);
}

} // namespace com
