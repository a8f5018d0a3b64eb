// Links: PluginText
// No path that the text half of the write check accepts names, as Windows reads it, a device, a stream, a refused
// place or a file of another kind. The first byte chooses where the path starts.
#include "os/CodePage.h"
#include "plugin/text/WritePaths.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cwctype>
#include <vector>

namespace {

// Where the places are on a computer made up for the test.
const std::vector<std::wstring> kFolders = {
    LR"(C:\Users\u\AppData\Roaming\Microsoft\Windows\Start Menu\Programs\Startup)",
    LR"(C:\Windows)",
    LR"(\\server\share\Templates)",
};
const std::array<std::wstring_view, 7> kStarts = {
    L"",
    LR"(C:\)",
    LR"(C:\Users\u\AppData\Roaming\Microsoft\Windows\Start Menu\Programs\)",
    LR"(\\server\share\)",
    LR"(\\?\)",
    LR"(\??\)",
    LR"(C:\Users\u\AppData\Roaming\Microsoft\Excel\)",
};
const std::array<std::wstring_view, 6> kDevices = {L"con", L"prn", L"aux", L"nul", L"com1", L"lpt1"};
const std::array<std::wstring_view, 2> kRefusedNames = {L"\\start menu\\programs\\startup\\", L"\\xlstart\\"};

std::wstring Lower(std::wstring_view text)
{
    std::wstring lower;
    for (wchar_t character : text)
        lower += character == L'/' ? L'\\' : wchar_t(character < 0x80 ? std::towlower(character) : character);
    return lower;
}

// Windows' own reading, the long way: components in turn, each without the dots and blanks that end it, "." and
// ".." taken as they come. In lower case, ending with a separator.
std::wstring Resolve(std::wstring_view plain)
{
    const std::wstring path = Lower(plain);
    const size_t rootEnd =
        std::min(path.starts_with(L"\\\\") ? path.find(L'\\', path.find(L'\\', 2) + 1) : 2, path.size());
    std::vector<std::wstring> names;
    std::wstring name;
    for (size_t at = rootEnd + 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != L'\\') {
            name += path[at];
            continue;
        }
        if (name == L"..") {
            if (!names.empty())
                names.pop_back();
        } else if (name != L"." && !name.empty()) {
            while (!name.empty() && (name.back() == L'.' || name.back() == L' '))
                name.pop_back();
            names.push_back(name);
        }
        name.clear();
    }
    std::wstring resolved = path.substr(0, rootEnd) + L'\\';
    for (const std::wstring& kept : names)
        resolved += kept + L'\\';
    return resolved;
}

// Windows takes a name for a device by what stands before its first dot, without the blanks that end it.
bool NamesADevice(const std::wstring& resolved)
{
    for (size_t start = resolved.find(L'\\') + 1; start < resolved.size(); start = resolved.find(L'\\', start) + 1) {
        std::wstring stem = resolved.substr(start, resolved.find_first_of(L".\\", start) - start);
        while (!stem.empty() && stem.back() == L' ')
            stem.pop_back();
        if (std::find(kDevices.begin(), kDevices.end(), stem) != kDevices.end())
            return true;
    }
    return resolved.find(L':', 2) != std::wstring::npos;
}

bool IsInPlace(const std::wstring& resolved)
{
    for (const std::wstring& folder : kFolders) {
        if (resolved.starts_with(Lower(folder) + L'\\'))
            return true;
    }
    for (std::wstring_view name : kRefusedNames) {
        if (resolved.find(name) != std::wstring::npos)
            return true;
    }
    return false;
}

void Expect(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::wstring path = std::wstring(kStarts[data[0] % kStarts.size()]) +
                              os::Utf8ToWide(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    const std::optional<std::wstring> plain = KXPlainPath(path);
    if (!plain)
        return 0;
    const std::wstring resolved = Resolve(path);
    Expect(KXPlainPath(*plain) == plain && Resolve(*plain) == resolved && !NamesADevice(resolved));
    Expect(IsInRefusedPlace(*plain, kFolders) || !IsInPlace(resolved));
    if (IsNameOfKind(*plain, KXFileKind::Picture)) {
        const std::wstring name = resolved.substr(resolved.rfind(L'\\', resolved.size() - 2) + 1);
        Expect(!name.ends_with(L".exe\\") && !name.ends_with(L".lnk\\") && !name.ends_with(L".js\\"));
    }
    return 0;
}
