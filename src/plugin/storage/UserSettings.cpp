#include "plugin/storage/UserSettings.h"

#include "os/CodePage.h"
#include "plugin/storage/LocalFiles.h"
#include "plugin/storage/WriteCheck.h"

#include <shlobj.h>

namespace {

constexpr wchar_t kSection[] = L"Folder";
constexpr const wchar_t* kFolderKeys[] = {L"RecordPath", L"RemotePath", L"SnapPath", L"PicturePath", L"CutPath"};
constexpr wchar_t kRecordSizeKey[] = L"RecordSize";
constexpr int kDefaultRecordSize = 256;
// Leaves room for the closing backslash and the terminator.
constexpr size_t kLongestFolder = MAX_PATH - 2;

// Null for a type that is not stored.
const wchar_t* KeyOf(int type)
{
    return size_t(type) < std::size(kFolderKeys) ? kFolderKeys[type] : nullptr;
}

std::wstring SettingsPath()
{
    return KXGetUserDataDir() + L"Config.ini";
}

std::wstring ReadSetting(const wchar_t* key)
{
    wchar_t value[MAX_PATH]{};
    GetPrivateProfileStringW(kSection, key, L"", value, MAX_PATH, SettingsPath().c_str());
    return value;
}

bool WriteSetting(const wchar_t* key, const std::wstring& value)
{
    return KXCreateDirectoryPath(KXGetUserDataDir()) &&
           WritePrivateProfileStringW(kSection, key, value.c_str(), SettingsPath().c_str());
}

} // namespace

std::wstring KXGetUserDataDir()
{
    return KXGetDirectoryPart(KXGetShellFolder(CSIDL_LOCAL_APPDATA)) + L"LocalLow\\Talmora\\";
}

std::wstring KXReadFolderPath(int type)
{
    if (type == kTempFolder) {
        wchar_t folder[MAX_PATH + 1]{};
        GetTempPathW(DWORD(std::size(folder)), folder);
        return WithBackslash(folder);
    }
    const wchar_t* key = KeyOf(type);
    if (!key)
        return {};
    const std::wstring stored = ReadSetting(key);
    return WithBackslash(stored.empty() ? KXGetUserDataDir() + key : stored);
}

bool KXWriteFolderPath(int type, const std::wstring& folder)
{
    // The file holds ANSI text, in which Windows puts look-alikes for the characters that the code page lacks.
    const std::wstring asStored = os::AnsiToWide(os::WideToAnsi(folder));
    return KeyOf(type) && folder.size() <= kLongestFolder && IsPlainFolderSetting(asStored) &&
           WriteSetting(KeyOf(type), folder);
}

bool CheckCustomFolder(int type)
{
    return KeyOf(type) && !ReadSetting(KeyOf(type)).empty();
}

int KXReadRecordSize()
{
    return int(GetPrivateProfileIntW(kSection, kRecordSizeKey, kDefaultRecordSize, SettingsPath().c_str()));
}

bool KXWriteRecordSize(int size)
{
    return WriteSetting(kRecordSizeKey, std::to_wstring(size));
}

std::optional<std::string> KXBuildLocalFileUrl(const LocalFileRequest& request)
{
    const std::string folder = os::WideToAnsi(KXReadFolderPath(request.folderType));
    if (folder.empty() || (!request.forReading && !KXIsSafeFolder(os::AnsiToWide(folder))))
        return std::nullopt;
    return FormatLocalFileUrl(request, folder, KXReadRecordSize());
}
