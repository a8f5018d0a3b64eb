#include "plugin/text/FileNames.h"

#include <algorithm>

namespace {

// Lists of words, each between two blanks.
constexpr std::wstring_view kPictureTypes = L" jpg jpeg png bmp gif ";

constexpr std::wstring_view kRunnableTypes =
    // programs and libraries
    L" exe com scr pif cpl dll ocx sys drv ax acm efi mui tsp ime xll wll jar xbap gadget"
    // scripts, and documents that are run as such
    L" bat cmd js jse vb vbs vbe ws wsf wsh wsc sct hta chm hlp msc ps1 ps1xml ps2 psc1 psd1 psm1 py pyc pyw pyz reg"
    L" xla xlam diagcab"
    // shortcuts
    L" lnk url website scf shb shs appref-ms library-ms search-ms searchconnector-ms settingcontent-ms theme"
    // installers, and what tells a program which code to load
    L" msi msp mst msu msix msixbundle appx appxbundle appinstaller application inf ins isp job manifest local ";

constexpr std::wstring_view kDeviceNames =
    L" con prn aux nul conin$ conout$ com1 com2 com3 com4 com5 com6 com7 com8 com9 com\u00B9 com\u00B2 com\u00B3"
    L" lpt1 lpt2 lpt3 lpt4 lpt5 lpt6 lpt7 lpt8 lpt9 lpt\u00B9 lpt\u00B2 lpt\u00B3 ";

// These find it for every user, and through any share.
constexpr std::wstring_view kStartupFolder = L"\\start menu\\programs\\startup\\";

bool IsListed(std::wstring_view word, std::wstring_view list)
{
    return word.find(L' ') == word.npos && list.find(L' ' + LowerCase(word) + L' ') != list.npos;
}

std::wstring_view LastComponent(std::wstring_view path)
{
    return path.substr(path.find_last_of(L"\\/") + 1);
}

// Windows drops them from the end of a name.
std::wstring_view WithoutTrailingDots(std::wstring_view name)
{
    return name.substr(0, name.find_last_not_of(L". ") + 1);
}

bool IsDeviceName(std::wstring_view name)
{
    return IsListed(WithoutTrailingDots(name.substr(0, name.find(L'.'))), kDeviceNames);
}

// "\\.\" and "\\?\" reach devices and bypass the rules for names; a server's "pipe" and "mailslot" are no shares.
bool IsDevicePath(std::wstring_view lowerCasePath)
{
    if (!lowerCasePath.starts_with(L"\\\\"))
        return false;
    const size_t serverEnd = std::min(lowerCasePath.find(L'\\', 2), lowerCasePath.size());
    const std::wstring_view server = lowerCasePath.substr(2, serverEnd - 2);
    const std::wstring_view share = lowerCasePath.substr(serverEnd);
    return server == L"." || server == L"?" || share.starts_with(L"\\pipe\\") || share.starts_with(L"\\mailslot\\");
}

} // namespace

std::wstring LowerCase(std::wstring_view text)
{
    std::wstring lower(text);
    for (wchar_t& character : lower) {
        if (character >= L'A' && character <= L'Z')
            character = wchar_t(character - L'A' + L'a');
    }
    return lower;
}

std::wstring_view ExtensionOf(std::wstring_view path)
{
    const std::wstring_view name = LastComponent(path);
    const size_t dot = name.rfind(L'.');
    return dot == name.npos ? std::wstring_view() : name.substr(dot + 1);
}

bool HasPictureExtension(std::wstring_view path)
{
    return IsListed(ExtensionOf(path), kPictureTypes);
}

bool IsPictureUrl(std::wstring_view url)
{
    const std::wstring lower = LowerCase(url);
    return (lower.starts_with(L"http://") || lower.starts_with(L"https://")) && HasPictureExtension(url);
}

bool IsSingleFolderName(std::wstring_view name)
{
    return name.find_first_of(L"\\/:") == name.npos && (name.empty() || !WithoutTrailingDots(name).empty());
}

bool IsHarmlessPath(std::wstring_view path)
{
    constexpr size_t kAfterDrive = 2;
    const std::wstring lower = LowerCase(path);
    const std::wstring_view name = WithoutTrailingDots(LastComponent(lower));
    return !name.empty() && lower.find(L':', kAfterDrive) == lower.npos && !IsDevicePath(lower) &&
           !IsDeviceName(name) && !IsListed(ExtensionOf(name), kRunnableTypes) &&
           lower.find(kStartupFolder) == lower.npos;
}

bool IsInsideFolder(std::wstring_view path, std::wstring_view folder)
{
    if (folder.ends_with(L'\\'))
        folder.remove_suffix(1);
    return !folder.empty() && (LowerCase(path) + L'\\').starts_with(LowerCase(folder) + L'\\');
}
