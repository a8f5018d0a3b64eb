#include "plugin/methods/FileMethods.h"

STDMETHODIMP FileMethods::IWriteFile(BSTR, BSTR)
{
    return E_NOTIMPL;
}

STDMETHODIMP FileMethods::IWriteExcel(BSTR, LONG, BSTR)
{
    return E_NOTIMPL;
}

STDMETHODIMP FileMethods::IWriteExcelEx(BSTR, BSTR, LONG*)
{
    return E_NOTIMPL;
}

STDMETHODIMP FileMethods::IGetFileText(BSTR, BSTR*)
{
    return E_NOTIMPL;
}

STDMETHODIMP FileMethods::IGetFileSize(BSTR, LONG*)
{
    return E_NOTIMPL;
}

STDMETHODIMP FileMethods::IGetPictureSize(BSTR, LONG*)
{
    return E_NOTIMPL;
}

STDMETHODIMP FileMethods::IExportPicture(BSTR, BSTR, LONG, LONG*)
{
    return E_NOTIMPL;
}

STDMETHODIMP FileMethods::IPictureView(BSTR)
{
    return E_NOTIMPL;
}

STDMETHODIMP FileMethods::IReadFileOpen(BSTR, BSTR*)
{
    return E_NOTIMPL;
}

STDMETHODIMP FileMethods::IReadFileRead(BSTR, LONG, BSTR*)
{
    return E_NOTIMPL;
}

STDMETHODIMP FileMethods::IReadFileClose(BSTR)
{
    return E_NOTIMPL;
}

void FileMethods::ReleaseReadFiles() {}
