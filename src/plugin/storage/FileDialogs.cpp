#include "plugin/storage/FileDialogs.h"

#include "plugin/text/DialogTexts.h"

#include <commdlg.h>
#include <shlobj.h>

namespace {

constexpr DWORD kSingleFileFlags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
// Only bounds the buffer: far more names than this fit in it.
constexpr size_t kMostLongNames = 10000;

// An OPENFILENAME with the texts that it points to.
class FileDialog {
public:
    FileDialog(HWND owner, std::wstring_view filter, DWORD flags, size_t capacity = MAX_PATH)
        : m_filter(filter), m_selection(capacity, L'\0')
    {
        // However the page has ended its list, the dialog must find the end of a pair and of the list.
        m_filter.append(2, L'\0');
        m_settings = {.lStructSize = sizeof(m_settings),
                      .hwndOwner = owner,
                      .lpstrFilter = filter.empty() ? nullptr : m_filter.c_str(),
                      .lpstrFile = m_selection.data(),
                      .nMaxFile = DWORD(capacity),
                      .Flags = flags};
    }
    FileDialog(const FileDialog&) = delete;
    FileDialog& operator=(const FileDialog&) = delete;

    bool AskToOpen() { return GetOpenFileNameW(&m_settings); }

    bool AskToSave(const std::wstring& proposedName)
    {
        const std::wstring extension = DefaultExtensionOf(m_filter.c_str());
        m_settings.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
        m_selection[proposedName.copy(m_selection.data(), m_selection.size() - 1)] = L'\0';
        return GetSaveFileNameW(&m_settings);
    }

    std::wstring Path() const { return m_selection.c_str(); }
    std::wstring Paths(size_t limit) const { return JoinSelection(m_selection, m_settings.nFileOffset, limit); }

private:
    std::wstring m_filter;
    std::wstring m_selection;
    OPENFILENAMEW m_settings;
};

// The dialog's own question would be about the name without the extension that is appended afterwards.
bool MayWriteTo(HWND owner, const std::wstring& path)
{
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return true;
    const std::wstring question = path + L" already exists.\nDo you want to replace it?";
    return MessageBoxW(owner, question.c_str(), L"Confirm Save As", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

} // namespace

std::wstring ChooseFolder(HWND owner)
{
    wchar_t text[MAX_PATH]{};
    BROWSEINFOW settings{.hwndOwner = owner, .pszDisplayName = text, .ulFlags = BIF_RETURNONLYFSDIRS | BIF_UAHINT};
    const auto chosen = SHBrowseForFolderW(&settings);
    const bool found = chosen && SHGetPathFromIDListW(chosen, text);
    CoTaskMemFree(chosen);
    return found ? text : L"";
}

std::wstring ChooseFile(HWND owner, std::wstring_view filter)
{
    FileDialog dialog(owner, filter, kSingleFileFlags);
    return dialog.AskToOpen() ? dialog.Path() : std::wstring();
}

std::wstring ChooseFiles(HWND owner, std::wstring_view filter, size_t limit)
{
    FileDialog dialog(owner, filter, OFN_EXPLORER | OFN_ALLOWMULTISELECT, std::min(limit, kMostLongNames) * MAX_PATH);
    return limit > 0 && dialog.AskToOpen() ? dialog.Paths(limit) : std::wstring();
}

std::wstring ChooseFileToSave(HWND owner, const std::wstring& proposedName, std::wstring_view filter)
{
    FileDialog dialog(owner, filter, kSingleFileFlags);
    while (dialog.AskToSave(proposedName)) {
        const std::wstring path = WithExtensionOf(dialog.Path(), proposedName);
        if (MayWriteTo(owner, path))
            return path;
    }
    return {};
}

std::optional<bool> AskToWriteIn(HWND owner, const std::wstring& origin, const std::wstring& folder, bool isShared)
{
    const std::wstring where = isShared ? L"\n\nThe folder is on another computer, which learns who you are when it is "
                                          L"opened."
                                        : L"";
    const std::wstring question = L"The page of " + origin + L" asks to save files in\n" + folder + where +
                                  L"\n\nAllow this site to save files in this folder?";
    const int answer = MessageBoxW(owner, question.c_str(), L"Talmora: a site asks for a folder",
                                   MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    return answer == IDYES || answer == IDNO ? std::optional(answer == IDYES) : std::nullopt;
}
