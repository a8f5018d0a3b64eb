#include "plugin/storage/ReadCheck.h"

#include "KXMedia/KXLocalUrl.h"
#include "kxbase/KXText.h"
#include "os/CodePage.h"
#include "plugin/storage/LocalFiles.h"
#include "plugin/storage/SiteRecords.h"
#include "plugin/storage/WriteCheck.h"
#include "plugin/text/FileKinds.h"
#include "plugin/text/FileNames.h"
#include "plugin/text/WritePaths.h"

#include <algorithm>

namespace {

constexpr wchar_t kChoiceSeparator = L'|';
constexpr char kListSeparator = ',';
// "filer" and "filew", in any case: the media engine's readers and writers of local files.
constexpr std::wstring_view kLocalFileSchemes = L"file";
constexpr size_t kAfterDrive = 2;

// What GetFullPathNameW makes of the text: ".", "..", separators, trailing dots and blanks. Nothing is opened.
std::wstring Absolute(const std::wstring& path)
{
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    std::wstring full(needed, L'\0');
    const DWORD length = needed ? GetFullPathNameW(path.c_str(), needed, full.data(), nullptr) : 0;
    full.resize(length < needed ? length : 0);
    return full;
}

// A folder or file that a page may read from, as the page names it and as it really is.
struct Place {
    std::wstring named;
    std::wstring resolved;
    bool isFolder;
    bool isChosen;

    bool Holds(const std::wstring& path, const std::wstring& form) const
    {
        return isFolder ? IsInsideFolder(path, form) : !form.empty() && LowerCase(path) == LowerCase(form);
    }
};

Place PlaceOf(const std::wstring& path, bool isFolder, bool isChosen)
{
    return {Absolute(path), KXResolvePath(path), isFolder, isChosen};
}

bool IsMeantFor(ReadPurpose purpose, bool isChosen, std::wstring_view name, std::string_view head)
{
    const auto is = [&](KXFileKind kind) { return IsOfKind(kind, name, head); };
    switch (purpose) {
    case ReadPurpose::Picture: return is(KXFileKind::Picture);
    case ReadPurpose::Text: return is(KXFileKind::Text);
    case ReadPurpose::Recording: return is(KXFileKind::Recording) || is(KXFileKind::Picture);
    // What the control itself leaves in its folders; the user may choose anything.
    case ReadPurpose::AnyFile: return isChosen || is(KXFileKind::Recording) || is(KXFileKind::Picture);
    }
    return false;
}

bool IsLocalFileUrl(std::string_view url)
{
    const size_t end = url.find(':');
    return end != url.npos && LowerCase(os::AnsiToWide(url.substr(0, end))).starts_with(kLocalFileSchemes);
}

} // namespace

void SiteFiles::AddChosenFiles(const std::wstring& chosen)
{
    for (size_t start = 0; start < chosen.size();) {
        const size_t end = std::min(chosen.find(kChoiceSeparator, start), chosen.size());
        if (end > start)
            m_files.push_back(chosen.substr(start, end - start));
        start = end + 1;
    }
}

void SiteFiles::AddChosenFolder(const std::wstring& chosen)
{
    if (chosen.empty())
        return;
    m_folders.push_back(chosen);
    // As written too, for a share, whose name is judged before anything is opened.
    if (const std::optional<std::wstring> plain = KXPlainPath(chosen))
        KXRecordFolderAnswer(m_site, *plain, true);
    KXRecordFolderAnswer(m_site, KXResolvePath(chosen), true);
}

void SiteFiles::AddSavedFile(const std::wstring& chosen)
{
    if (chosen.empty())
        return;
    m_files.push_back(chosen);
    m_saved.push_back(KXResolvePath(chosen));
}

std::optional<std::wstring> SiteFiles::Check(const std::wstring& path, ReadPurpose purpose) const
{
    const std::wstring named = path.find(L'\0') == path.npos ? Absolute(path) : std::wstring();
    // Alternate streams.
    if (named.empty() || named.find(L':', kAfterDrive) != named.npos)
        return std::nullopt;

    // The folders where the site writes, and what the user chose for it.
    std::vector<Place> places;
    for (const std::wstring& folder : KXSiteWriteFolders(m_site))
        places.push_back(PlaceOf(folder, true, false));
    for (const std::wstring& folder : m_folders)
        places.push_back(PlaceOf(folder, true, true));
    for (const std::wstring& file : m_files)
        places.push_back(PlaceOf(file, false, true));

    // Opening alone may reach a device, a pipe or another computer, so nothing is opened outside the places but a
    // plain path of a local drive, such as a short name of a file in them.
    const bool isLocal = KXIsLocalPath(named) && KXPlainPath(named);
    if (!isLocal && std::none_of(places.begin(), places.end(), [&](const Place& place) {
            return place.Holds(named, place.named) || place.Holds(named, place.resolved);
        }))
        return std::nullopt;

    // Of the site's folders, only what the control wrote there for the site.
    const std::wstring resolved = KXResolvePath(named);
    bool isInSiteFolder = false;
    bool isChosen = false;
    for (const Place& place : places) {
        if (place.Holds(resolved, place.resolved)) {
            isInSiteFolder = isInSiteFolder || !place.isChosen;
            isChosen = isChosen || place.isChosen;
        }
    }
    const bool isInPlace = isChosen || (isInSiteFolder && KXWasWrittenFor(m_site, resolved));
    if (!isInPlace)
        return std::nullopt;
    // Without a look inside: the method may be asked about a file that it holds open without sharing.
    if (IsMeantFor(purpose, isChosen, resolved, {}))
        return resolved;
    const FileHandle file =
        OpenFileHandle(resolved, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
    if (!file || !IsMeantFor(purpose, isChosen, resolved, ReadUpTo(file, kKindSignatureLength)))
        return std::nullopt;
    return resolved;
}

bool SiteFiles::MayRead(const std::string& path, ReadPurpose purpose) const
{
    return Check(os::AnsiToWide(path), purpose).has_value();
}

bool SiteFiles::MayOpenStream(std::string_view url) const
{
    return !IsLocalFileUrl(url) || MayRead(std::string(KX_LocalUrlReadPath(url)), ReadPurpose::Recording);
}

std::string SiteFiles::OpenableItems(std::string_view list) const
{
    std::string kept;
    while (!list.empty()) {
        const std::string_view item = KX_TakeUntil(list, kListSeparator);
        if (!item.empty() && MayOpenStream(item))
            kept.append(kept.empty() ? "" : ",").append(item);
    }
    return kept;
}
