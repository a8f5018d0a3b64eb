#include "plugin/storage/SiteRecords.h"

#include "kxbase/KXLog.h"
#include "kxbase/KXMutex.h"
#include "kxbase/KXString.h"
#include "os/CodePage.h"
#include "plugin/storage/LocalFiles.h"
#include "plugin/storage/SitePlaces.h"
#include "plugin/storage/UserSettings.h"
#include "plugin/text/FileNames.h"
#include "plugin/text/WritePaths.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

// No writer makes these kinds, so that no page can place such a file, even where the user lets it write.
constexpr wchar_t kFoldersFile[] = L"Folders.lst";
constexpr wchar_t kWrittenFile[] = L"Written.lst";
// Beside the record while it is rewritten; it takes the record's name only once it is whole.
constexpr wchar_t kRewrittenSuffix[] = L".new";
constexpr wchar_t kAgreed = L'+';
constexpr wchar_t kRefused = L'-';
constexpr char kLineEnd = '\n';
// A full record of written files is rewritten with room for a quarter more before it is rewritten again.
constexpr size_t kWrittenFilesKept = kMostWrittenFiles * 3 / 4;
// No path that the control writes is longer, in UTF-8.
constexpr size_t kLongestLine = 3 * 1024;
// Of a longer record only its end is read: the newest lines.
constexpr size_t kLongestRecord = kMostWrittenFiles * 256;
// How long a change waits for that of another process.
constexpr DWORD kChangeWait = 10'000;
constexpr int kRenameAttempts = 5;
constexpr DWORD kRenamePause = 20;
constexpr DWORD kSharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

CKXMutex& RecordLock()
{
    static CKXMutex lock;
    return lock;
}

// Changes of one site's records are made one at a time by all processes of the user: a record is read, then
// appended to or rewritten, and no line of another process may come between.
class RecordChange {
public:
    explicit RecordChange(const PageSite& site)
        : m_guard(RecordLock()), m_mutex(CreateMutexW(nullptr, FALSE, MutexName(site).c_str()))
    {
        // An owner that ended without letting go left the record as whole as any torn write does.
        const DWORD waited = m_mutex ? WaitForSingleObject(m_mutex.get(), kChangeWait) : WAIT_FAILED;
        m_owned = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    }
    ~RecordChange()
    {
        if (m_owned)
            ReleaseMutex(m_mutex.get());
    }
    RecordChange(const RecordChange&) = delete;
    RecordChange& operator=(const RecordChange&) = delete;

private:
    static std::wstring MutexName(const PageSite& site) { return L"Local\\Talmora.Records." + site.FolderName(); }

    CKXGuard m_guard;
    FileHandle m_mutex;
    bool m_owned = false;
};

// The end of a record within the bounds, from its first whole line on.
struct RecordText {
    std::string text;
    // The last line has no end: a write was cut short, and what it wrote counts for nothing.
    bool isTorn = false;
};

RecordText ReadRecordText(const std::wstring& path)
{
    RecordText record;
    const FileHandle file = OpenFileHandle(path, GENERIC_READ, kSharing, OPEN_EXISTING);
    LARGE_INTEGER size{};
    if (!file || !GetFileSizeEx(file.get(), &size))
        return record;
    const bool isCut = uint64_t(size.QuadPart) > kLongestRecord;
    if (isCut) {
        const LARGE_INTEGER start{.QuadPart = size.QuadPart - LONGLONG(kLongestRecord)};
        SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN);
    }
    record.text = ReadUpTo(file, kLongestRecord);
    record.isTorn = !record.text.empty() && !record.text.ends_with(kLineEnd);
    // A line cut by the start of the reading is not whole either.
    if (isCut)
        record.text.erase(0, std::min(record.text.find(kLineEnd), record.text.size() - 1) + 1);
    return record;
}

// Each line that has its end; an empty or a longer line is no record.
template <class Visit>
void ForEachLine(std::string_view text, Visit visit)
{
    for (size_t start = 0, end; start < text.size() && (end = text.find(kLineEnd, start)) != text.npos;
         start = end + 1) {
        if (end > start && end - start <= kLongestLine)
            visit(text.substr(start, end - start));
    }
}

// Without a line of no UTF-8.
struct Lines {
    std::vector<std::wstring> whole;
    bool isTorn = false;
};

Lines ReadLines(const std::wstring& path)
{
    const RecordText record = ReadRecordText(path);
    Lines lines{.isTorn = record.isTorn};
    ForEachLine(record.text, [&](std::string_view line) {
        std::wstring wide = os::Utf8ToWide(line);
        if (os::WideToUtf8(wide) == line)
            lines.whole.push_back(std::move(wide));
    });
    return lines;
}

// Asked for every file that a page reads and the engine writes, so the lines are compared as they are stored. The
// control records a file as the file system resolves it, which gives one file one name but for the case.
bool HoldsLine(const std::wstring& path, const std::wstring& wanted)
{
    const std::string line = os::WideToUtf8(wanted);
    bool isHeld = false;
    ForEachLine(ReadRecordText(path).text,
                [&](std::string_view each) { isHeld = isHeld || KX_EqualNoCase(each, line); });
    return isHeld;
}

std::string LineOf(const std::wstring& text)
{
    return os::WideToUtf8(text) + kLineEnd;
}

// In one write, so that lines of two processes do not mix.
void AppendLine(const PageSite& site, const wchar_t* name, const std::wstring& line)
{
    if (!KXCreateDirectoryPath(KXSiteDataDir(site)))
        return;
    const FileHandle file = OpenFileHandle(KXSiteDataDir(site) + name, FILE_APPEND_DATA, kSharing, OPEN_ALWAYS);
    WriteAll(file, LineOf(line));
}

// Whole or not at all: the new record is written beside the old one, which it then replaces. False when the old one
// stays as it was.
bool Rewrite(const PageSite& site, const wchar_t* name, const std::vector<std::wstring>& lines)
{
    const std::wstring path = KXSiteDataDir(site) + name;
    const std::wstring written = path + kRewrittenSuffix;
    std::string text;
    for (const std::wstring& line : lines)
        text += LineOf(line);
    {
        const FileHandle file = OpenFileHandle(written, GENERIC_WRITE, 0, CREATE_ALWAYS);
        if (!WriteAll(file, text) || !FlushFileBuffers(file.get())) {
            DeleteFileW(written.c_str());
            return false;
        }
    }
    // A reader of another process may hold the old record open for a moment.
    for (int attempt = 0; attempt < kRenameAttempts; ++attempt) {
        if (MoveFileExW(written.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        Sleep(kRenamePause);
    }
    DeleteFileW(written.c_str());
    return false;
}

// Appends the line, or writes the record anew with the kept lines when it must change more than at its end. A torn
// line is left out so: one appended to it would make it whole.
void AddLine(const PageSite& site, const wchar_t* name, std::vector<std::wstring> kept, bool mustRewrite,
             const std::wstring& line)
{
    if (line.find(L'\n') != line.npos)
        return;
    if (!mustRewrite) {
        AppendLine(site, name, line);
        return;
    }
    kept.push_back(line);
    if (!Rewrite(site, name, kept))
        KX_Log("cannot rewrite the record %s of %s", os::WideToUtf8(name).c_str(),
               os::WideToUtf8(site.Origin()).c_str());
}

// Only a plain path can name a file that the control wrote.
bool IsRecordOfAFile(const std::wstring& line)
{
    return line.find(L'\0') == line.npos && KXPlainPath(line).has_value();
}

// Judged on this computer alone: a file on a share is kept, as asking would reach the network. The kinds of drives
// are asked once, as each question goes to the mount manager.
class GoneFiles {
public:
    bool IsGone(const std::wstring& file)
    {
        if (!IsLocal(file) || GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES)
            return false;
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }

private:
    bool IsLocal(const std::wstring& file)
    {
        const std::wstring root = file.substr(0, kDriveRootLength);
        const auto [known, isNew] = m_localRoots.try_emplace(root, false);
        if (isNew)
            known->second = KXIsLocalPath(root);
        return known->second;
    }

    static constexpr size_t kDriveRootLength = 3;
    std::map<std::wstring, bool> m_localRoots;
};

// The newest record of each file that is still there, at most as many as are kept, oldest first.
std::vector<std::wstring> Bounded(const std::vector<std::wstring>& records)
{
    std::vector<std::wstring> kept;
    std::set<std::wstring> seen;
    GoneFiles gone;
    for (auto record = records.rbegin(); record != records.rend() && kept.size() < kWrittenFilesKept; ++record) {
        if (IsRecordOfAFile(*record) && seen.insert(LowerCase(*record)).second && !gone.IsGone(*record))
            kept.push_back(*record);
    }
    std::reverse(kept.begin(), kept.end());
    return kept;
}

// The last answer for each folder.
std::map<std::wstring, bool> Answers(const PageSite& site)
{
    std::map<std::wstring, bool> answers;
    for (const std::wstring& line : ReadLines(KXSiteDataDir(site) + kFoldersFile).whole) {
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
    const RecordChange change(site);
    const Lines answers = ReadLines(KXSiteDataDir(site) + kFoldersFile);
    AddLine(site, kFoldersFile, answers.whole, answers.isTorn, (agreed ? kAgreed : kRefused) + WithBackslash(folder));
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
    if (!IsRecordOfAFile(file))
        return;
    const RecordChange change(site);
    const std::wstring path = KXSiteDataDir(site) + kWrittenFile;
    if (HoldsLine(path, file))
        return;
    Lines records = ReadLines(path);
    const bool isFull = records.whole.size() >= kMostWrittenFiles;
    AddLine(site, kWrittenFile, isFull ? Bounded(records.whole) : std::move(records.whole), isFull || records.isTorn,
            file);
}

bool KXWasWrittenFor(const PageSite& site, const std::wstring& file)
{
    const CKXGuard guard(RecordLock());
    return IsRecordOfAFile(file) && HoldsLine(KXSiteDataDir(site) + kWrittenFile, file);
}

std::vector<std::wstring> KXWrittenFiles(const PageSite& site)
{
    const CKXGuard guard(RecordLock());
    std::vector<std::wstring> written = ReadLines(KXSiteDataDir(site) + kWrittenFile).whole;
    std::erase_if(written, [](const std::wstring& record) { return !IsRecordOfAFile(record); });
    return written;
}
