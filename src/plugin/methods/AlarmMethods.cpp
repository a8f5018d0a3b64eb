#include "plugin/methods/AlarmMethods.h"

STDMETHODIMP AlarmMethods::IAlarmSnapshot(BSTR, LONG, LONG)
{
    return E_NOTIMPL;
}

STDMETHODIMP AlarmMethods::IGetAlarmPath(BSTR*)
{
    return E_NOTIMPL;
}

STDMETHODIMP AlarmMethods::ISaveAlarmInfo(BSTR)
{
    return E_NOTIMPL;
}

STDMETHODIMP AlarmMethods::IGetAlarmInfo(BSTR*)
{
    return E_NOTIMPL;
}

STDMETHODIMP AlarmMethods::IPlayAlarmSound()
{
    return E_NOTIMPL;
}

void AlarmMethods::ReleaseAlarmSnapshot() {}
