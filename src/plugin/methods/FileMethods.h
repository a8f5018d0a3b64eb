#pragma once

#include "plugin/control/ControlBase.h"
#include "plugin/storage/LocalFiles.h"

#include <map>

// Reading and writing the files that the page names.
class FileMethods : public virtual ControlBase {
public:
    STDMETHODIMP IWriteFile(BSTR path, BSTR content) override;
    STDMETHODIMP IWriteExcel(BSTR path, LONG col, BSTR info) override;
    STDMETHODIMP IWriteExcelEx(BSTR fileName, BSTR content, LONG* result) override;
    STDMETHODIMP IGetFileText(BSTR filePath, BSTR* text) override;
    STDMETHODIMP IGetFileSize(BSTR filePath, LONG* size) override;
    STDMETHODIMP IGetPictureSize(BSTR path, LONG* size) override;
    STDMETHODIMP IExportPicture(BSTR pic, BSTR path, LONG size, LONG* result) override;
    STDMETHODIMP IPictureView(BSTR path) override;
    STDMETHODIMP IReadFileOpen(BSTR filePath, BSTR* handle) override;
    STDMETHODIMP IReadFileRead(BSTR handle, LONG readSize, BSTR* data) override;
    STDMETHODIMP IReadFileClose(BSTR handle) override;

protected:
    // Closes the files of IReadFileOpen, when the window goes.
    void ReleaseReadFiles() { m_readFiles.clear(); }

private:
    bool WriteTextFile(const std::wstring& path, const std::wstring& text) const;
    bool WritePictureFile(const std::string& path, const std::string& base64) const;

    // By the text that the page knows them by.
    std::map<std::string, FileHandle> m_readFiles;
};
