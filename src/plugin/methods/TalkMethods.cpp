#include "plugin/methods/TalkMethods.h"

STDMETHODIMP TalkMethods::ITalkStart(BSTR, LONG*)
{
    return E_NOTIMPL;
}

STDMETHODIMP TalkMethods::ITalkStartEx(BSTR, BSTR, BSTR, BSTR, LONG*)
{
    return E_NOTIMPL;
}

STDMETHODIMP TalkMethods::ITalkSetKey(BSTR, BSTR, BSTR, BSTR)
{
    return E_NOTIMPL;
}

STDMETHODIMP TalkMethods::ITalkStop(BSTR)
{
    return E_NOTIMPL;
}

STDMETHODIMP TalkMethods::IConvertToPCM(BSTR, BSTR*)
{
    return E_NOTIMPL;
}

void TalkMethods::ReleaseTalk() {}
