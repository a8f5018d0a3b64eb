#include "plugin/methods/FolderMethods.h"

STDMETHODIMP FolderMethods::IGetPath(short, BSTR*)
{
    return E_NOTIMPL;
}

STDMETHODIMP FolderMethods::ISetPath(BSTR, short)
{
    return E_NOTIMPL;
}

STDMETHODIMP FolderMethods::IGetPicturePath(BSTR*)
{
    return E_NOTIMPL;
}

STDMETHODIMP FolderMethods::ISetPicturePath(BSTR)
{
    return E_NOTIMPL;
}

STDMETHODIMP FolderMethods::IGetRecordPath(BSTR*)
{
    return E_NOTIMPL;
}

STDMETHODIMP FolderMethods::ISetRecordPath(BSTR)
{
    return E_NOTIMPL;
}

STDMETHODIMP FolderMethods::IGetRecordSize(LONG*)
{
    return E_NOTIMPL;
}

STDMETHODIMP FolderMethods::ISetRecordSize(LONG)
{
    return E_NOTIMPL;
}

STDMETHODIMP FolderMethods::ISetCustomPath(LONG, BSTR)
{
    return E_NOTIMPL;
}

STDMETHODIMP FolderMethods::ICheckFolderValid(BSTR, LONG*)
{
    return E_NOTIMPL;
}

STDMETHODIMP FolderMethods::IGetDiskFreeSpace(BSTR, double*)
{
    return E_NOTIMPL;
}

STDMETHODIMP FolderMethods::ICreateFolder(BSTR, LONG*)
{
    return E_NOTIMPL;
}

STDMETHODIMP FolderMethods::IOpenFolder(BSTR)
{
    return E_NOTIMPL;
}

STDMETHODIMP FolderMethods::ISelectFolder(BSTR*)
{
    return E_NOTIMPL;
}

STDMETHODIMP FolderMethods::IOpenFile(BSTR, BSTR*)
{
    return E_NOTIMPL;
}

STDMETHODIMP FolderMethods::IOpenMultiFile(BSTR, LONG, BSTR*)
{
    return E_NOTIMPL;
}

STDMETHODIMP FolderMethods::ISaveFile(BSTR, BSTR, BSTR*)
{
    return E_NOTIMPL;
}
