#include "plugin/methods/DeviceMethods.h"

STDMETHODIMP DeviceMethods::IDeviceOpen(BSTR)
{
    return E_NOTIMPL;
}

STDMETHODIMP DeviceMethods::IDeviceOpenEx(BSTR, BSTR, BSTR)
{
    return E_NOTIMPL;
}

STDMETHODIMP DeviceMethods::IDeviceClose()
{
    return E_NOTIMPL;
}

STDMETHODIMP DeviceMethods::IStartUpgrade(BSTR)
{
    return E_NOTIMPL;
}

STDMETHODIMP DeviceMethods::IStopUpgrade()
{
    return E_NOTIMPL;
}

STDMETHODIMP DeviceMethods::IUpgradeGetProgress(LONG*)
{
    return E_NOTIMPL;
}

STDMETHODIMP DeviceMethods::IUpgradeGetStatus(LONG*)
{
    return E_NOTIMPL;
}

STDMETHODIMP DeviceMethods::IUpgradeOpenEx(BSTR, BSTR, BSTR, BSTR, BSTR)
{
    return E_NOTIMPL;
}

STDMETHODIMP DeviceMethods::IUpgradeCloseEx()
{
    return E_NOTIMPL;
}

STDMETHODIMP DeviceMethods::IImportConfig(BSTR, LONG*)
{
    return E_NOTIMPL;
}

STDMETHODIMP DeviceMethods::IExportConfig(BSTR, LONG*)
{
    return E_NOTIMPL;
}

STDMETHODIMP DeviceMethods::IHttpsDownloadCert(BSTR, LONG, LONG*)
{
    return E_NOTIMPL;
}

STDMETHODIMP DeviceMethods::IHttpsInstallCert(BSTR, LONG, LONG*)
{
    return E_NOTIMPL;
}

void DeviceMethods::ReleaseDevices() {}
