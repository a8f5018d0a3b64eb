#include "plugin/methods/ConnectionMethods.h"

STDMETHODIMP ConnectionMethods::ISetConnection(BSTR)
{
    return E_NOTIMPL;
}

STDMETHODIMP ConnectionMethods::ISetConnectionExt(BSTR, BSTR, BSTR)
{
    return E_NOTIMPL;
}

void ConnectionMethods::ReleaseConnection() {}
