// The writing half of SiteFiles; ReadCheck.cpp holds the reading half.
#include "kxbase/KXLog.h"
#include "os/CodePage.h"
#include "plugin/storage/FileDialogs.h"
#include "plugin/storage/ReadCheck.h"
#include "plugin/storage/SiteRecords.h"
#include "plugin/storage/WriteCheck.h"
#include "plugin/text/FileNames.h"
#include "plugin/text/RefusedPlaces.h"
#include "plugin/text/WritePaths.h"

#include <algorithm>

namespace {

constexpr DWORD kWriteAccess = GENERIC_WRITE | DELETE;

// Undoes what it was given unless it is kept.
class NewFile {
public:
    explicit NewFile(FileHandle file, bool made) : m_file(std::move(file)), m_made(made) {}
    ~NewFile()
    {
        if (m_file && m_made) {
            FILE_DISPOSITION_INFO disposition{.DeleteFile = TRUE};
            SetFileInformationByHandle(m_file.get(), FileDispositionInfo, &disposition, sizeof(disposition));
        }
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    HANDLE Get() const { return m_file.get(); }
    FileHandle Keep() { return std::move(m_file); }

private:
    FileHandle m_file;
    bool m_made;
};

} // namespace

bool SiteFiles::IsSavedFile(const std::wstring& path) const
{
    const std::wstring lower = LowerCase(path);
    return std::any_of(m_saved.begin(), m_saved.end(),
                       [&](const std::wstring& saved) { return LowerCase(saved) == lower; });
}

bool SiteFiles::MayWrite(const std::wstring& path, KXFileKind kind) const
{
    if (KXMayWriteFile(m_site, path, kind))
        return true;
    // The very file that the user chose, wherever it is, as long as the second fence lets it be written.
    const std::optional<std::wstring> plain = KXPlainPath(path);
    return plain && IsSavedFile(KXResolvePath(*plain)) && KXIsSafeToWrite(*plain, kind);
}

FileHandle SiteFiles::CreateForWriting(const std::wstring& path, KXFileKind kind) const
{
    // The file is made by the path that was checked, with its links resolved, so that a link turned after the check
    // leads nowhere else; the handle's own path is checked too, for what was turned before the file was made.
    const std::optional<std::wstring> plain = KXPlainPath(path);
    const std::wstring target = plain ? KXResolvePath(*plain) : std::wstring();
    if (!plain || !MayWrite(*plain, kind) || !MayWrite(target, kind)) {
        KX_Log("the page of %s may not write %s", os::WideToUtf8(m_site.Origin()).c_str(),
               os::WideToUtf8(path).c_str());
        return nullptr;
    }
    const std::wstring folder = KXGetDirectoryPart(target);
    if (!KXDirectoryExists(folder) && !KXCreateSiteFolder(m_site, folder))
        return nullptr;

    bool made = true;
    FileHandle file = OpenFileHandle(target, kWriteAccess, 0, CREATE_NEW);
    if (!file && GetLastError() == ERROR_FILE_EXISTS) {
        if (!IsSavedFile(target) && !KXWasWrittenFor(m_site, target)) {
            KX_Log("the page of %s may not replace %s", os::WideToUtf8(m_site.Origin()).c_str(),
                   os::WideToUtf8(path).c_str());
            return nullptr;
        }
        made = false;
        file = OpenFileHandle(target, GENERIC_WRITE, 0, OPEN_EXISTING);
    }
    NewFile checked(std::move(file), made);
    if (!checked.Get())
        return nullptr;
    // What was opened is judged, not what the name meant when it was checked.
    const std::wstring final = KXFinalPathOf(checked.Get());
    if (final.empty() || !MayWrite(final, kind) || (!made && !IsSavedFile(final) && !KXWasWrittenFor(m_site, final))) {
        KX_Log("the page of %s may not write through %s", os::WideToUtf8(m_site.Origin()).c_str(),
               os::WideToUtf8(path).c_str());
        return nullptr;
    }
    if (!made)
        SetEndOfFile(checked.Get());
    KXRecordWrittenFile(m_site, final);
    return checked.Keep();
}

bool SiteFiles::AgreeToFolder(HWND owner, const std::wstring& folder) const
{
    const std::optional<std::wstring> plain = KXPlainPath(folder);
    if (!plain)
        return false;
    if (KXMayWriteInFolder(m_site, *plain))
        return true;
    // A share is judged by its name alone until the user has agreed to it, so that nothing is sent to its server
    // for a folder that the page alone named.
    const bool isLocal = KXIsLocalPath(*plain);
    if (isLocal ? !KXIsSafeFolder(*plain) : IsInRefusedPlace(*plain, {}))
        return false;
    const std::wstring resolved = WithBackslash(isLocal ? KXResolvePath(*plain) : *plain);
    if (const std::optional<bool> answered = KXFolderAnswer(m_site, resolved))
        return *answered;
    const std::optional<bool> answer = AskToWriteIn(owner, m_site.Origin(), resolved, !isLocal);
    const bool agreed = answer.value_or(false);
    if (answer)
        KXRecordFolderAnswer(m_site, resolved, agreed);
    KX_Log("the user %s the page of %s to write in %s", agreed ? "allowed" : "did not allow",
           os::WideToUtf8(m_site.Origin()).c_str(), os::WideToUtf8(resolved).c_str());
    return agreed;
}
