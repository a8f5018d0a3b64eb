/*
 * Connects a page's folder and file requests to the storage functions, the system's drive calls
 * and the dialogs. The page's text is widened, and the work runs inside Guard or Answer, which
 * make the HRESULT. A folder that the page names must pass AgreeToFolder before it is made or
 * stored as a setting. A path picked in a dialog goes through Chosen instead, which records it in
 * m_siteFiles before the page receives it.
 */
#include "plugin/methods/FolderMethods.h"

#include "KXMedia/KXLocalFile.h"
#include "plugin/storage/FileDialogs.h"
#include "plugin/storage/LocalFiles.h"
#include "plugin/storage/UserSettings.h"

#include <shlobj.h>

#include <cwctype>

namespace {

constexpr double kMebibyte = 1024 * 1024;
constexpr int kFolderCreated = 1;

constexpr size_t kDriveLength = 2;

// "C:\" of "C:\data"; empty for every other form, a share among them, so that nothing is asked of a server.
std::wstring DriveRootOf(const std::wstring& path)
{
    // The last test holds iswalpha to ASCII, so an accented letter is no drive. "C:" and "C:\data"
    // both give "C:\", while "\\server\share" gives nothing because its second character is a
    // backslash.
    const bool isDrive = path.size() >= kDriveLength && path[1] == L':' && std::iswalpha(path[0]) && path[0] < 0x80;
    return isDrive ? path.substr(0, kDriveLength) + L'\\' : std::wstring();
}

// With its closing backslash; empty on failure.
std::wstring ProfileFolder()
{
    // Two levels are cut: "C:\Users\me\AppData\Local" becomes "C:\Users\me\AppData", whose
    // directory part is "C:\Users\me\".
    const std::wstring localData = KXGetShellFolder(CSIDL_LOCAL_APPDATA);
    return KXGetDirectoryPart(localData.substr(0, localData.rfind(L'\\')));
}

} // namespace

int FolderMethods::CreateFolder(const std::wstring& folder)
{
    // The user is asked before the existence test, so a folder that is already there is agreed to
    // as well, although the answer is then kFailed.
    if (folder.empty() || !m_siteFiles.AgreeToFolder(Window(), folder) || KXDirectoryExists(folder))
        return kFailed;
    return KXCreateSiteFolder(Site(), folder) ? kFolderCreated : kFolderNotCreated;
}

bool FolderMethods::SetFolder(int type, const std::wstring& folder)
{
    // An empty text gives the type its default back, which needs no answer.
    return (folder.empty() || m_siteFiles.AgreeToFolder(Window(), folder)) && KXWriteFolderPath(Site(), type, folder);
}

STDMETHODIMP FolderMethods::IGetPath(short type, BSTR* path)
{
    return Answer(path, [&] { return KXReadFolderPath(Site(), type); });
}

STDMETHODIMP FolderMethods::ISetPath(BSTR path, short type)
{
    return Guard([&] { SetFolder(type, Wide(path)); });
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
    return Answer(size, [&] { return KXReadRecordSize(Site()); });
}

STDMETHODIMP FolderMethods::ISetRecordSize(LONG size)
{
    return Guard([&] { KXWriteRecordSize(Site(), size); });
}

STDMETHODIMP FolderMethods::ISetCustomPath(LONG type, BSTR folder)
{
    return Guard([&] {
        // With an empty profile the page's text would stand alone as the whole path, so nothing is
        // set then. An empty folder text sets the profile folder itself and not the default, since
        // the joined path is not empty.
        if (const std::wstring profile = ProfileFolder(); !profile.empty() && !CheckCustomFolder(Site(), type))
            SetFolder(type, profile + Wide(folder));
    });
}

STDMETHODIMP FolderMethods::ICheckFolderValid(BSTR folder, LONG* result)
{
    return Answer(result, [&] {
        const std::wstring root = DriveRootOf(Wide(folder));
        // Only the drive is judged: a missing folder on a fixed disk still gives 1, and a USB
        // stick or a mapped share gives 0.
        return !root.empty() && KXIsLocalPath(root) && GetDriveTypeW(root.c_str()) == DRIVE_FIXED;
    });
}

STDMETHODIMP FolderMethods::IGetDiskFreeSpace(BSTR disk, double* freeSpace)
{
    return Answer(freeSpace, [&] {
        const std::wstring root = DriveRootOf(Wide(disk));
        ULARGE_INTEGER bytes{};
        const bool known =
            !root.empty() && KXIsLocalPath(root) && GetDiskFreeSpaceExW(root.c_str(), &bytes, nullptr, nullptr);
        // The bytes are those available to the current user, quotas included; 1572864 of them give
        // 1.5. An unknown drive and a full one both give 0.
        return known ? double(bytes.QuadPart) / kMebibyte : 0;
    });
}

STDMETHODIMP FolderMethods::ICreateFolder(BSTR folder, LONG* result)
{
    const HRESULT answered = Answer(result, [&] { return CreateFolder(Wide(folder)); });
    // CreateFolder has already answered kFailed for an empty name; S_FALSE sets this case apart
    // from a folder that was refused or exists.
    return answered == S_OK && (!folder || !*folder) ? S_FALSE : answered;
}

STDMETHODIMP FolderMethods::IOpenFolder(BSTR folder)
{
    return Guard([&] {
        // The explorer is shown only a folder where the site writes.
        CreateFolder(Wide(folder));
        // The result of CreateFolder cannot decide this, because kFailed stands for an existing
        // folder as well as for a refused one.
        if (KXMayWriteInFolder(Site(), Wide(folder)))
            KXShowFolder(Wide(folder));
    });
}

STDMETHODIMP FolderMethods::ISelectFolder(BSTR* folder)
{
    return Answer(folder, [&] { return Chosen(&SiteFiles::AddChosenFolder, ChooseFolder(Window())); });
}

STDMETHODIMP FolderMethods::IOpenFile(BSTR type, BSTR* path)
{
    return Answer(path, [&] { return Chosen(&SiteFiles::AddChosenFiles, ChooseFile(Window(), com::TextOf(type))); });
}

STDMETHODIMP FolderMethods::IOpenMultiFile(BSTR type, LONG size, BSTR* result)
{
    return Answer(result, [&] {
        // A negative size would turn into a huge number as size_t, so it counts as 1; 0 is passed
        // on as 0.
        return Chosen(&SiteFiles::AddChosenFiles,
                      ChooseFiles(Window(), com::TextOf(type), size < 0 ? 1 : size_t(size)));
    });
}

STDMETHODIMP FolderMethods::ISaveFile(BSTR defaultName, BSTR type, BSTR* path)
{
    return Answer(path, [&] {
        return Chosen(&SiteFiles::AddSavedFile, ChooseFileToSave(Window(), Wide(defaultName), com::TextOf(type)));
    });
}

std::wstring FolderMethods::Chosen(void (SiteFiles::*add)(const std::wstring&), std::wstring chosen)
{
    (m_siteFiles.*add)(chosen);
    return chosen;
}
