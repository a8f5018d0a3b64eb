#include "plugin/methods/FolderMethods.h"

#include "KXMedia/KXLocalFile.h"
#include "plugin/storage/FileDialogs.h"
#include "plugin/storage/LocalFiles.h"
#include "plugin/storage/UserSettings.h"

#include <shlobj.h>

namespace {

constexpr double kMebibyte = 1024 * 1024;
constexpr int kFolderCreated = 1;

// "C:\" of "C:\data"; empty without a drive.
std::wstring DriveRootOf(const std::wstring& path)
{
    constexpr size_t kLongestDrive = 30;
    const size_t colon = path.find(L':');
    return colon < kLongestDrive ? WithBackslash(path.substr(0, colon + 1)) : std::wstring();
}

// With its closing backslash; empty on failure.
std::wstring ProfileFolder()
{
    const std::wstring localData = KXGetShellFolder(CSIDL_LOCAL_APPDATA);
    return KXGetDirectoryPart(localData.substr(0, localData.rfind(L'\\')));
}

int CreateFolder(const std::wstring& folder)
{
    if (folder.empty() || KXDirectoryExists(folder))
        return kFailed;
    const int result = KX_MakeDirs(os::WideToAnsi(WithBackslash(folder)));
    return result == kOk ? kFolderCreated : result;
}

} // namespace

STDMETHODIMP FolderMethods::IGetPath(short type, BSTR* path)
{
    return Answer(path, [&] { return KXReadFolderPath(type); });
}

STDMETHODIMP FolderMethods::ISetPath(BSTR path, short type)
{
    return Guard([&] { KXWriteFolderPath(type, Wide(path)); });
}

STDMETHODIMP FolderMethods::IGetPicturePath(BSTR* path)
{
    return IGetPath(kPictureFolder, path);
}

STDMETHODIMP FolderMethods::ISetPicturePath(BSTR path)
{
    return ISetPath(path, kPictureFolder);
}

STDMETHODIMP FolderMethods::IGetRecordPath(BSTR* path)
{
    return IGetPath(kRecordFolder, path);
}

STDMETHODIMP FolderMethods::ISetRecordPath(BSTR path)
{
    return ISetPath(path, kRecordFolder);
}

STDMETHODIMP FolderMethods::IGetRecordSize(LONG* size)
{
    return Answer(size, KXReadRecordSize);
}

STDMETHODIMP FolderMethods::ISetRecordSize(LONG size)
{
    return Guard([&] { KXWriteRecordSize(size); });
}

STDMETHODIMP FolderMethods::ISetCustomPath(LONG type, BSTR folder)
{
    return Guard([&] {
        if (const std::wstring profile = ProfileFolder(); !profile.empty() && !CheckCustomFolder(type))
            KXWriteFolderPath(type, profile + Wide(folder));
    });
}

STDMETHODIMP FolderMethods::ICheckFolderValid(BSTR folder, LONG* result)
{
    return Answer(result, [&] {
        const std::wstring root = DriveRootOf(Wide(folder));
        return !root.empty() && GetDriveTypeW(root.c_str()) == DRIVE_FIXED;
    });
}

STDMETHODIMP FolderMethods::IGetDiskFreeSpace(BSTR disk, double* freeSpace)
{
    return Answer(freeSpace, [&] {
        const std::wstring root = DriveRootOf(Wide(disk));
        ULARGE_INTEGER bytes{};
        const bool known = !root.empty() && GetDiskFreeSpaceExW(root.c_str(), &bytes, nullptr, nullptr);
        return known ? double(bytes.QuadPart) / kMebibyte : 0;
    });
}

STDMETHODIMP FolderMethods::ICreateFolder(BSTR folder, LONG* result)
{
    const HRESULT answered = Answer(result, [&] { return CreateFolder(Wide(folder)); });
    return answered == S_OK && (!folder || !*folder) ? S_FALSE : answered;
}

STDMETHODIMP FolderMethods::IOpenFolder(BSTR folder)
{
    return Guard([&] {
        CreateFolder(Wide(folder));
        KXShowFolder(Wide(folder));
    });
}

STDMETHODIMP FolderMethods::ISelectFolder(BSTR* folder)
{
    return Answer(folder, [&] { return Chosen(&ReadableFiles::AddChosenFolder, ChooseFolder(Window())); });
}

STDMETHODIMP FolderMethods::IOpenFile(BSTR type, BSTR* path)
{
    return Answer(path,
                  [&] { return Chosen(&ReadableFiles::AddChosenFiles, ChooseFile(Window(), com::TextOf(type))); });
}

STDMETHODIMP FolderMethods::IOpenMultiFile(BSTR type, LONG size, BSTR* result)
{
    return Answer(result, [&] {
        return Chosen(&ReadableFiles::AddChosenFiles,
                      ChooseFiles(Window(), com::TextOf(type), size < 0 ? 1 : size_t(size)));
    });
}

STDMETHODIMP FolderMethods::ISaveFile(BSTR defaultName, BSTR type, BSTR* path)
{
    return Answer(path, [&] {
        return Chosen(&ReadableFiles::AddChosenFiles, ChooseFileToSave(Window(), Wide(defaultName), com::TextOf(type)));
    });
}

std::wstring FolderMethods::Chosen(void (ReadableFiles::*add)(const std::wstring&), std::wstring chosen)
{
    (m_readable.*add)(chosen);
    return chosen;
}
