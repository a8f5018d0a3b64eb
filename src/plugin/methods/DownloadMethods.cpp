#include "plugin/methods/DownloadMethods.h"

STDMETHODIMP DownloadMethods::IDownloadStartLive(LONG, BSTR, LONG, LONG)
{
    return E_NOTIMPL;
}

STDMETHODIMP DownloadMethods::IDownloadStartLiveEx(LONG, BSTR, LONG, LONG, BSTR, BSTR, BSTR)
{
    return E_NOTIMPL;
}

STDMETHODIMP DownloadMethods::IDownloadStartFile(LONG, BSTR, LONG, LONG)
{
    return E_NOTIMPL;
}

STDMETHODIMP DownloadMethods::IDownloadStartFileEx(LONG, BSTR, LONG, LONG, BSTR, BSTR, BSTR)
{
    return E_NOTIMPL;
}

STDMETHODIMP DownloadMethods::IDownloadStartCut(LONG, BSTR, LONG, LONG)
{
    return E_NOTIMPL;
}

STDMETHODIMP DownloadMethods::IDownloadStartCutEx(LONG, BSTR, LONG, LONG, BSTR, BSTR, BSTR)
{
    return E_NOTIMPL;
}

STDMETHODIMP DownloadMethods::IDownLoadFile(BSTR, BSTR, BSTR, BSTR, BSTR)
{
    return E_NOTIMPL;
}

STDMETHODIMP DownloadMethods::IDownloadPicturePreview(BSTR)
{
    return E_NOTIMPL;
}

STDMETHODIMP DownloadMethods::IDownloadPicturePreviewEx(BSTR, BSTR, BSTR, BSTR)
{
    return E_NOTIMPL;
}

STDMETHODIMP DownloadMethods::IDownloadStop(LONG)
{
    return E_NOTIMPL;
}

STDMETHODIMP DownloadMethods::IDownloadStopCut(LONG)
{
    return E_NOTIMPL;
}

STDMETHODIMP DownloadMethods::IDownloadClose()
{
    return E_NOTIMPL;
}

STDMETHODIMP DownloadMethods::IDownloadStart()
{
    return E_NOTIMPL;
}

STDMETHODIMP DownloadMethods::IDownloadGetProgress(LONG, BSTR*)
{
    return E_NOTIMPL;
}

STDMETHODIMP DownloadMethods::IDownloadCutGetProgress(LONG, BSTR*)
{
    return E_NOTIMPL;
}

STDMETHODIMP DownloadMethods::IDownloadGetBitrate(LONG, LONG*)
{
    return E_NOTIMPL;
}

STDMETHODIMP DownloadMethods::ISetSavePlayer(VARIANT_BOOL, BSTR)
{
    return E_NOTIMPL;
}

void DownloadMethods::ReleaseDownloads() {}

void DownloadMethods::SwapDownloads(int, int) {}
