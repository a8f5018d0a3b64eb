/*
 * Carries errors across the COM border in both directions: Check turns a failed HRESULT into an
 * exception, and Invoke turns a std::exception into DISP_E_EXCEPTION with its text. Invoke gathers
 * the arguments and leaves the work to OnCall, which a derived class supplies. Members are called
 * by number, as no name is ever resolved.
 */
#pragma once

#include "plugin/com/Variant.h"

#include <cstdio>
#include <stdexcept>

using Arguments = std::vector<com::Variant>;

inline void Check(HRESULT result, const char* what)
{
    if (SUCCEEDED(result))
        return;
    // 24 bytes with the closing zero; an HRESULT has 32 bits and so fits 8 digits.
    char code[sizeof(" failed with 0x12345678")];
    std::snprintf(code, sizeof(code), " failed with 0x%08lx", static_cast<unsigned long>(result));
    throw std::runtime_error(what + std::string(code));
}

// An IDispatch without type information.
class SimpleDispatch : public com::Implements<IDispatch> {
public:
    STDMETHODIMP GetTypeInfoCount(UINT* count) override { return com::Give(count, 0); }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }

    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                        UINT*) override
    {
        try {
            Arguments arguments;
            // DISPPARAMS holds the arguments last to first: for f(1, 2), rgvarg[0] is 2.
            for (UINT left = parameters->cArgs; left > 0; --left)
                arguments.emplace_back(parameters->rgvarg[left - 1]);
            // A caller that passes no result has the answer dropped. Otherwise the exchange
            // empties it, so that the caller is the value's only owner.
            com::Variant answer = OnCall(id, arguments);
            if (result)
                *result = std::exchange<VARIANT>(answer, {});
            return S_OK;
        } catch (const std::exception& error) {
            const std::string_view text = error.what();
            com::Give(exception, EXCEPINFO{.bstrDescription = com::NewBstr(std::wstring(text.begin(), text.end())),
                                           .scode = E_FAIL});
            return DISP_E_EXCEPTION;
        }
    }

protected:
    // The arguments are in their written order. An exception becomes the script's.
    virtual com::Variant OnCall(DISPID id, const Arguments& arguments) = 0;
};
