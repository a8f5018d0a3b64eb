#include "plugin/methods/MiscMethods.h"

STDMETHODIMP MiscMethods::IGetCGI(BSTR, BSTR, BSTR*)
{
    return E_NOTIMPL;
}

STDMETHODIMP MiscMethods::ISetSubChannels(LONG, BSTR)
{
    return E_NOTIMPL;
}

STDMETHODIMP MiscMethods::IGetSubChannels(LONG, BSTR*)
{
    return E_NOTIMPL;
}

STDMETHODIMP MiscMethods::IGetPluginVersion(BSTR*)
{
    return E_NOTIMPL;
}

STDMETHODIMP MiscMethods::IGetKH(BSTR*)
{
    return E_NOTIMPL;
}

STDMETHODIMP MiscMethods::IStartQueryVer()
{
    return E_NOTIMPL;
}

void MiscMethods::ReleaseSubChannels() {}
