#include "plugin/storage/SitePlaces.h"

#include "kxbase/KXMutex.h"
#include "kxbase/KXResult.h"
#include "os/CodePage.h"
#include "plugin/storage/DeviceFileScope.h"
#include "plugin/storage/OwnFolders.h"
#include "plugin/storage/SiteRecords.h"
#include "plugin/storage/UserSettings.h"
#include "plugin/storage/WriteCheck.h"
#include "plugin/text/FileNames.h"
#include "plugin/text/WritePaths.h"

#include <algorithm>
#include <set>

namespace {

constexpr DWORD kLongestPath = 32768;
constexpr size_t kDriveRootLength = 3;

struct ProcessSites {
    CKXMutex lock;
    std::set<PageSite> sites;
};

ProcessSites& Sites()
{
    static ProcessSites shared;
    return shared;
}

// Each as written, and as resolved.
std::vector<std::wstring> FormsOf(const std::vector<std::wstring>& folders)
{
    std::vector<std::wstring> forms;
    for (const std::wstring& folder : folders) {
        if (const auto plain = KXPlainPath(folder)) {
            forms.push_back(*plain);
            // A share is resolved only once it is one that the user chose, and so among these.
            if (const auto resolved = KXPlainPath(KXResolvePath(*plain)))
                forms.push_back(*resolved);
        }
    }
    return forms;
}

bool IsInAny(const std::wstring& path, const std::vector<std::wstring>& folders)
{
    return std::any_of(folders.begin(), folders.end(),
                       [&](const std::wstring& folder) { return IsInsideFolder(path, folder); });
}

// A share or a network drive only below a folder that the user chose; judged on the text alone.
bool IsReachable(const PageSite& site, const std::wstring& plain)
{
    if (KXIsLocalPath(plain))
        return true;
    const std::vector<std::wstring> agreed = KXAgreedFolders(site);
    return std::any_of(agreed.begin(), agreed.end(), [&](const std::wstring& folder) {
        return !KXIsLocalPath(folder) && IsInsideFolder(plain, folder);
    });
}

bool LiesInWriteFolders(const PageSite& site, const std::wstring& plain)
{
    const std::vector<std::wstring> folders = FormsOf(KXSiteWriteFolders(site));
    const std::optional<std::wstring> resolved = KXPlainPath(KXResolvePath(plain));
    return IsInAny(plain, folders) && resolved && IsInAny(*resolved, folders);
}

struct DeleteOnFailure {
    void operator()(HANDLE folder) const
    {
        FILE_DISPOSITION_INFO disposition{.DeleteFile = TRUE};
        SetFileInformationByHandle(folder, FileDispositionInfo, &disposition, sizeof(disposition));
        CloseHandle(folder);
    }
};

// A file of an engine's writer, and the sites for which it may be written.
struct EngineWrite {
    std::wstring resolved;
    // The same in the code page, by which the writer opens it.
    std::string opened;
    std::vector<PageSite> sites;
};

// The sites of the process that may write the file by both of its paths. A file that is there already is replaced
// only if the control made it for the site.
std::vector<PageSite> SitesThatMayWrite(const std::wstring& path, const std::wstring& resolved, KXFileKind kind,
                                        bool exists)
{
    std::vector<PageSite> sites;
    for (const PageSite& site : KXProcessSites()) {
        if (KXMayWriteFile(site, path, kind) && KXMayWriteFile(site, resolved, kind) &&
            (!exists || KXWasWrittenFor(site, resolved)))
            sites.push_back(site);
    }
    return sites;
}

// Judges the file as it is now, or as it was before it was made or named when `existed` says so. Records nothing.
std::optional<EngineWrite> JudgeEngineWrite(const std::string& ansiPath, KXFileKind kind, std::optional<bool> existed)
{
    const std::wstring path = os::AnsiToWide(ansiPath);
    if (!KXIsSafeToWrite(path, kind))
        return std::nullopt;
    EngineWrite write{.resolved = KXResolvePath(path)};
    // The writer opens the path as it was checked, which the code page must hold as it stands.
    write.opened = os::WideToAnsi(write.resolved);
    if (os::AnsiToWide(write.opened) != write.resolved)
        return std::nullopt;
    const bool exists = existed.value_or(GetFileAttributesW(write.resolved.c_str()) != INVALID_FILE_ATTRIBUTES);
    if (const DeviceFileScope* scope = DeviceFileScope::Current()) {
        if (!scope->Allows(write.resolved, exists))
            return std::nullopt;
        write.sites = {scope->Site()};
    } else {
        write.sites = SitesThatMayWrite(path, write.resolved, kind, exists);
    }
    return write.sites.empty() ? std::nullopt : std::optional(std::move(write));
}

void RecordFor(const EngineWrite& write)
{
    for (const PageSite& site : write.sites)
        KXRecordWrittenFile(site, write.resolved);
}

} // namespace

bool KXIsLocalPath(const std::wstring& path)
{
    if (path.size() < kDriveRootLength || path[1] != L':' || path[2] != L'\\')
        return false;
    const std::wstring root = path.substr(0, kDriveRootLength);
    const UINT type = GetDriveTypeW(root.c_str());
    return type != DRIVE_REMOTE && type != DRIVE_NO_ROOT_DIR && type != DRIVE_UNKNOWN;
}

std::vector<std::wstring> KXSiteWriteFolders(const PageSite& site)
{
    std::vector<std::wstring> folders = KXOwnFolders(site);
    for (std::wstring& folder : KXAgreedFolders(site))
        folders.push_back(std::move(folder));
    return folders;
}

std::wstring KXSiteFolderFor(const PageSite& site, KXFileKind kind)
{
    switch (kind) {
    case KXFileKind::Recording: return KXDefaultFolderPath(site, kRecordFolder);
    case KXFileKind::Picture: return KXDefaultFolderPath(site, kPictureFolder);
    case KXFileKind::Player: return KXDefaultFolderPath(site, kRemoteFolder);
    case KXFileKind::Text:
    case KXFileKind::Configuration:
    case KXFileKind::Certificate: break;
    }
    return KXDefaultFolderPath(site, kRemoteFolder);
}

bool KXMayWriteInFolder(const PageSite& site, const std::wstring& folder)
{
    const std::optional<std::wstring> plain = KXPlainPath(folder);
    return plain && IsReachable(site, *plain) && KXIsSafeFolder(*plain) && LiesInWriteFolders(site, *plain);
}

bool KXMayWriteFile(const PageSite& site, const std::wstring& path, KXFileKind kind)
{
    const std::optional<std::wstring> plain = KXPlainPath(path);
    return plain && IsReachable(site, *plain) && KXIsSafeToWrite(*plain, kind) && LiesInWriteFolders(site, *plain);
}

bool KXCreateSiteFolder(const PageSite& site, const std::wstring& folder)
{
    const std::optional<std::wstring> plain = KXPlainPath(folder);
    if (!plain || !KXMayWriteInFolder(site, *plain))
        return false;
    // Made by the path that was checked, with its links resolved, so that a link turned meanwhile leads nowhere.
    const std::wstring target = WithBackslash(KXResolvePath(*plain));
    if (!KXMayWriteInFolder(site, target))
        return false;
    for (size_t end = target.find(L'\\', kDriveRootLength); end != target.npos; end = target.find(L'\\', end + 1)) {
        const std::wstring part = target.substr(0, end);
        if (!CreateDirectoryW(part.c_str(), nullptr)) {
            if (GetLastError() != ERROR_ALREADY_EXISTS)
                return false;
            continue;
        }
        // Made here: it must be where it was meant to be, or it goes again.
        std::unique_ptr<void, DeleteOnFailure> made(CreateFileW(
            part.c_str(), DELETE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (made.get() == INVALID_HANDLE_VALUE) {
            made.release();
            return false;
        }
        const std::wstring final = KXFinalPathOf(made.get());
        // A folder on the way to the target is one of its parents.
        const bool inPlace = LiesInWriteFolders(site, final) || IsInsideFolder(target, final);
        if (final.empty() || !inPlace || !KXIsSafeFolder(final))
            return false;
        CloseHandle(made.release());
    }
    return KXDirectoryExists(target);
}

std::wstring KXFinalPathOf(HANDLE file)
{
    std::wstring found(kLongestPath, L'\0');
    const DWORD length = GetFinalPathNameByHandleW(file, found.data(), kLongestPath, 0);
    found.resize(length < kLongestPath ? length : 0);
    constexpr std::wstring_view kSharePrefix = LR"(\\?\UNC\)";
    constexpr std::wstring_view kDrivePrefix = LR"(\\?\)";
    if (found.starts_with(kSharePrefix))
        return LR"(\\)" + found.substr(kSharePrefix.size());
    return found.starts_with(kDrivePrefix) ? found.substr(kDrivePrefix.size()) : found;
}

std::optional<std::string> KXMayEngineWrite(const std::string& ansiPath, KXFileKind kind)
{
    const std::optional<EngineWrite> write = JudgeEngineWrite(ansiPath, kind, std::nullopt);
    return write ? std::optional(write->opened) : std::nullopt;
}

int KXOpenEngineFile(os::File& file, const std::string& ansiPath, KXFileKind kind)
{
    const std::optional<EngineWrite> checked = JudgeEngineWrite(ansiPath, kind, std::nullopt);
    if (!checked)
        return kBadArgument;
    const std::wstring target = os::AnsiToWide(checked->opened);
    constexpr DWORD kSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
    bool made = true;
    FileHandle handle = OpenFileHandle(target, GENERIC_READ | GENERIC_WRITE | DELETE, kSharing, CREATE_NEW);
    if (!handle && GetLastError() == ERROR_FILE_EXISTS) {
        // The check let it be replaced; it is emptied only once the handle shows that it is that file.
        made = false;
        handle = OpenFileHandle(target, GENERIC_READ | GENERIC_WRITE, kSharing, OPEN_EXISTING);
    }
    if (!handle)
        return kFileNotOpened;
    // What was opened is judged, not what the name meant when it was checked, as it stood before the open: a file
    // that was there passes only as one that the control made for the site.
    const std::wstring final = KXFinalPathOf(handle.get());
    const std::optional<EngineWrite> opened =
        final.empty() ? std::nullopt : JudgeEngineWrite(os::WideToAnsi(final), kind, !made);
    if (!opened) {
        if (made) {
            FILE_DISPOSITION_INFO disposition{.DeleteFile = TRUE};
            SetFileInformationByHandle(handle.get(), FileDispositionInfo, &disposition, sizeof(disposition));
        }
        return kBadArgument;
    }
    // Recorded once it is made, before a byte is written, so that a recording whose host dies stays the site's.
    RecordFor(*opened);
    if (!made)
        SetEndOfFile(handle.get());
    file = os::File(reinterpret_cast<intptr_t>(handle.release()));
    return kOk;
}

void KXNameEngineFile(const std::string& ansiPath, KXFileKind kind, bool replaced)
{
    if (const std::optional<EngineWrite> named = JudgeEngineWrite(ansiPath, kind, replaced))
        RecordFor(*named);
}

bool KXMakeEngineFolders(const std::string& ansiFolder)
{
    const std::wstring folder = os::AnsiToWide(ansiFolder);
    if (const DeviceFileScope* scope = DeviceFileScope::Current())
        return KXCreateSiteFolder(scope->Site(), folder);
    const std::vector<PageSite> sites = KXProcessSites();
    return std::any_of(sites.begin(), sites.end(),
                       [&](const PageSite& site) { return KXCreateSiteFolder(site, folder); });
}

void KXInstallWriteCheck()
{
    KX_SetWriteRules({.check = &KXMayEngineWrite,
                      .open = &KXOpenEngineFile,
                      .makeFolders = &KXMakeEngineFolders,
                      .named = &KXNameEngineFile});
}

void KXAddProcessSite(const PageSite& site)
{
    ProcessSites& shared = Sites();
    const CKXGuard guard(shared.lock);
    shared.sites.insert(site);
}

std::vector<PageSite> KXProcessSites()
{
    ProcessSites& shared = Sites();
    const CKXGuard guard(shared.lock);
    return {shared.sites.begin(), shared.sites.end()};
}
