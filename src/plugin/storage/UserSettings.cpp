#include "plugin/storage/UserSettings.h"

#include "os/CodePage.h"
#include "plugin/storage/LocalFiles.h"
#include "plugin/storage/SitePlaces.h"
#include "plugin/storage/SiteRecords.h"

#include <shlobj.h>

namespace {

constexpr wchar_t kSection[] = L"Folder";
constexpr const wchar_t* kFolderKeys[] = {L"RecordPath", L"RemotePath", L"SnapPath", L"PicturePath", L"CutPath"};
constexpr wchar_t kRecordSizeKey[] = L"RecordSize";
constexpr wchar_t kSettingsName[] = L"Config.ini";
constexpr int kDefaultRecordSize = 256;
// Leaves room for the closing backslash and the terminator.
constexpr size_t kLongestFolder = MAX_PATH - 2;

// Null for a type that is not stored.
const wchar_t* KeyOf(int type)
{
    return size_t(type) < std::size(kFolderKeys) ? kFolderKeys[type] : nullptr;
}

// The user's own file holds the defaults of every site.
std::wstring DefaultsPath()
{
    return KXGetUserDataDir() + kSettingsName;
}

std::wstring SettingsPath(const PageSite& site)
{
    return KXSiteDataDir(site) + kSettingsName;
}

std::wstring ReadSetting(const std::wstring& file, const wchar_t* key)
{
    wchar_t value[MAX_PATH]{};
    GetPrivateProfileStringW(kSection, key, L"", value, MAX_PATH, file.c_str());
    return value;
}

bool WriteSetting(const PageSite& site, const wchar_t* key, const std::wstring& value)
{
    return KXCreateDirectoryPath(KXSiteDataDir(site)) &&
           WritePrivateProfileStringW(kSection, key, value.empty() ? nullptr : value.c_str(),
                                      SettingsPath(site).c_str());
}

std::wstring TempFolder()
{
    wchar_t folder[MAX_PATH + 1]{};
    GetTempPathW(DWORD(std::size(folder)), folder);
    return WithBackslash(folder);
}

} // namespace

std::wstring KXGetUserDataDir()
{
    return KXGetDirectoryPart(KXGetShellFolder(CSIDL_LOCAL_APPDATA)) + L"LocalLow\\Talmora\\";
}

std::wstring KXDefaultFolderPath(const PageSite& site, int type)
{
    // Every program shares the temporary folder, so a site has a folder of its own in it too.
    if (type == kTempFolder)
        return TempFolder() + L"Talmora\\" + site.FolderName() + L'\\';
    const wchar_t* key = KeyOf(type);
    if (!key)
        return {};
    // A page could set these before each site had its own; a share among them would be reached unasked.
    const std::wstring stored = ReadSetting(DefaultsPath(), key);
    const bool usable = !stored.empty() && KXIsLocalPath(stored);
    return WithBackslash(usable ? stored : KXGetUserDataDir() + key) + site.FolderName() + L'\\';
}

std::wstring KXReadFolderPath(const PageSite& site, int type)
{
    const wchar_t* key = KeyOf(type);
    const std::wstring stored = key ? ReadSetting(SettingsPath(site), key) : L"";
    return stored.empty() ? KXDefaultFolderPath(site, type) : WithBackslash(stored);
}

bool KXWriteFolderPath(const PageSite& site, int type, const std::wstring& folder)
{
    // The file holds ANSI text, in which Windows puts look-alikes for the characters that the code page lacks.
    const std::wstring asStored = os::AnsiToWide(os::WideToAnsi(folder));
    return KeyOf(type) && folder.size() <= kLongestFolder && IsPlainFolderSetting(asStored) &&
           WriteSetting(site, KeyOf(type), folder);
}

bool CheckCustomFolder(const PageSite& site, int type)
{
    return KeyOf(type) && !ReadSetting(SettingsPath(site), KeyOf(type)).empty();
}

int KXReadRecordSize(const PageSite& site)
{
    const int defaults =
        int(GetPrivateProfileIntW(kSection, kRecordSizeKey, kDefaultRecordSize, DefaultsPath().c_str()));
    return int(GetPrivateProfileIntW(kSection, kRecordSizeKey, defaults, SettingsPath(site).c_str()));
}

bool KXWriteRecordSize(const PageSite& site, int size)
{
    return WriteSetting(site, kRecordSizeKey, std::to_wstring(size));
}

std::optional<std::string> KXBuildLocalFileUrl(const PageSite& site, const LocalFileRequest& request)
{
    const std::string folder = os::WideToAnsi(KXReadFolderPath(site, request.folderType));
    if (folder.empty() || (!request.forReading && !KXMayWriteInFolder(site, os::AnsiToWide(folder))))
        return std::nullopt;
    return FormatLocalFileUrl(request, folder, KXReadRecordSize(site));
}
