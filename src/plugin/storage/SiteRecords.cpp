#include "plugin/storage/SiteRecords.h"

#include "kxbase/KXMutex.h"
#include "os/CodePage.h"
#include "plugin/storage/LocalFiles.h"
#include "plugin/storage/UserSettings.h"
#include "plugin/text/FileNames.h"

#include <algorithm>
#include <map>

namespace {

// No writer makes these kinds, so that no page can place such a file, even where the user lets it write.
constexpr wchar_t kFoldersFile[] = L"Folders.lst";
constexpr wchar_t kWrittenFile[] = L"Written.lst";
constexpr wchar_t kAgreed = L'+';
constexpr wchar_t kRefused = L'-';
constexpr size_t kLongestRecord = 64 * 1024 * 1024;

CKXMutex& RecordLock()
{
    static CKXMutex lock;
    return lock;
}

std::vector<std::wstring> ReadLines(const std::wstring& path)
{
    const FileHandle file = OpenFileHandle(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    std::vector<std::wstring> lines;
    if (!file)
        return lines;
    const std::wstring text = os::Utf8ToWide(ReadUpTo(file, kLongestRecord));
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find(L'\n', start), text.size());
        if (end > start)
            lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// In one write, so that lines of two processes do not mix.
void AppendLine(const PageSite& site, const wchar_t* name, const std::wstring& line)
{
    if (line.find(L'\n') != line.npos || !KXCreateDirectoryPath(KXSiteDataDir(site)))
        return;
    const FileHandle file =
        OpenFileHandle(KXSiteDataDir(site) + name, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_ALWAYS);
    WriteAll(file, os::WideToUtf8(line) + '\n');
}

// The last answer for each folder.
std::map<std::wstring, bool> Answers(const PageSite& site)
{
    std::map<std::wstring, bool> answers;
    for (const std::wstring& line : ReadLines(KXSiteDataDir(site) + kFoldersFile)) {
        if (line.size() > 1 && (line[0] == kAgreed || line[0] == kRefused))
            answers[LowerCase(line.substr(1))] = line[0] == kAgreed;
    }
    return answers;
}

} // namespace

std::wstring KXSiteDataDir(const PageSite& site)
{
    return KXGetUserDataDir() + L"Sites\\" + site.FolderName() + L'\\';
}

std::optional<bool> KXFolderAnswer(const PageSite& site, const std::wstring& folder)
{
    const CKXGuard guard(RecordLock());
    std::optional<bool> answer;
    size_t nearest = 0;
    for (const auto& [answered, agreed] : Answers(site)) {
        if (IsInsideFolder(folder, answered) && answered.size() >= nearest) {
            nearest = answered.size();
            answer = agreed;
        }
    }
    return answer;
}

void KXRecordFolderAnswer(const PageSite& site, const std::wstring& folder, bool agreed)
{
    const CKXGuard guard(RecordLock());
    AppendLine(site, kFoldersFile, (agreed ? kAgreed : kRefused) + WithBackslash(folder));
}

std::vector<std::wstring> KXAgreedFolders(const PageSite& site)
{
    const CKXGuard guard(RecordLock());
    std::vector<std::wstring> folders;
    for (const auto& [folder, agreed] : Answers(site)) {
        if (agreed)
            folders.push_back(folder);
    }
    return folders;
}

void KXRecordWrittenFile(const PageSite& site, const std::wstring& file)
{
    const CKXGuard guard(RecordLock());
    AppendLine(site, kWrittenFile, file);
}

bool KXWasWrittenFor(const PageSite& site, const std::wstring& file)
{
    const std::vector<std::wstring> written = KXWrittenFiles(site);
    const std::wstring lower = LowerCase(file);
    return std::any_of(written.begin(), written.end(),
                       [&](const std::wstring& each) { return LowerCase(each) == lower; });
}

std::vector<std::wstring> KXWrittenFiles(const PageSite& site)
{
    const CKXGuard guard(RecordLock());
    return ReadLines(KXSiteDataDir(site) + kWrittenFile);
}
