#include "plugin/methods/ZoomMethods.h"

STDMETHODIMP ZoomMethods::IZoom(LONG, LONG)
{
    return E_NOTIMPL;
}

STDMETHODIMP ZoomMethods::IZoomState(LONG, LONG*)
{
    return E_NOTIMPL;
}

STDMETHODIMP ZoomMethods::ICreatePIP(LONG, double, LONG)
{
    return E_NOTIMPL;
}

STDMETHODIMP ZoomMethods::IDeletePIP(LONG)
{
    return E_NOTIMPL;
}

STDMETHODIMP ZoomMethods::IPIPStart(LONG, BSTR, BSTR, BSTR, BSTR)
{
    return E_NOTIMPL;
}

STDMETHODIMP ZoomMethods::IPIPStop(LONG)
{
    return E_NOTIMPL;
}

STDMETHODIMP ZoomMethods::IFisheyeLinkView(LONG, LONG, LONG)
{
    return E_NOTIMPL;
}

STDMETHODIMP ZoomMethods::IFisheyeUpdateView(LONG)
{
    return E_NOTIMPL;
}
