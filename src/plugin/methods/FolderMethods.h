#pragma once

#include "plugin/control/ControlBase.h"

// Folder settings, folders and the dialogs that choose folders and files.
class FolderMethods : public virtual ControlBase {
public:
    STDMETHODIMP IGetPath(short type, BSTR* path) override;
    STDMETHODIMP ISetPath(BSTR path, short type) override;
    STDMETHODIMP IGetPicturePath(BSTR* path) override;
    STDMETHODIMP ISetPicturePath(BSTR path) override;
    STDMETHODIMP IGetRecordPath(BSTR* path) override;
    STDMETHODIMP ISetRecordPath(BSTR path) override;
    STDMETHODIMP IGetRecordSize(LONG* size) override;
    STDMETHODIMP ISetRecordSize(LONG size) override;
    STDMETHODIMP ISetCustomPath(LONG type, BSTR folder) override;
    STDMETHODIMP ICheckFolderValid(BSTR folder, LONG* result) override;
    STDMETHODIMP IGetDiskFreeSpace(BSTR disk, double* freeSpace) override;
    STDMETHODIMP ICreateFolder(BSTR folder, LONG* result) override;
    STDMETHODIMP IOpenFolder(BSTR folder) override;
    STDMETHODIMP ISelectFolder(BSTR* folder) override;
    STDMETHODIMP IOpenFile(BSTR type, BSTR* path) override;
    STDMETHODIMP IOpenMultiFile(BSTR type, LONG size, BSTR* result) override;
    STDMETHODIMP ISaveFile(BSTR defaultName, BSTR type, BSTR* path) override;

private:
    // 1 when it was made, after the user agreed to it if the site had no say there yet.
    int CreateFolder(const std::wstring& folder);
    bool SetFolder(int type, const std::wstring& folder);
    // What a dialog gave, which the methods that read files may then read.
    std::wstring Chosen(void (SiteFiles::*add)(const std::wstring&), std::wstring chosen);
};
