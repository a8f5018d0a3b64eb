#include "plugin/text/FileKinds.h"

#include "plugin/text/FileNames.h"

#include <algorithm>

namespace {

using namespace std::string_view_literals;

// Bytes at an offset of the file; none match every file.
struct Signature {
    size_t offset;
    std::string_view bytes;
};

struct Format {
    KXFileKind kind;
    std::wstring_view extensions; // words between blanks
    Signature first;
    Signature second;
};

constexpr Format kFormats[] = {
    {KXFileKind::Picture, L" jpg jpeg ", {0, "\xFF\xD8\xFF"sv}, {}},
    {KXFileKind::Picture, L" png ", {0, "\x89PNG\r\n\x1A\n"sv}, {}},
    {KXFileKind::Picture, L" bmp ", {0, "BM"sv}, {}},
    {KXFileKind::Text, L" txt csv xls xml log ", {0, "\xFF\xFE"sv}, {}},
    // A ".kvr" file is frames back to back, each behind the frame header's start code.
    {KXFileKind::Recording, L" kvr ", {0, "\0\0\1"sv}, {}},
    {KXFileKind::Recording, L" avi ", {0, "RIFF"sv}, {8, "AVI "sv}},
};

bool Matches(const Signature& signature, std::string_view bytes)
{
    return bytes.size() >= signature.offset + signature.bytes.size() &&
           bytes.substr(signature.offset, signature.bytes.size()) == signature.bytes;
}

bool HasExtension(std::wstring_view name, std::wstring_view extensions)
{
    const std::wstring extension = LowerCase(ExtensionOf(name));
    return !extension.empty() && extensions.find(L' ' + extension + L' ') != extensions.npos;
}

} // namespace

bool IsOfKind(KXFileKind kind, std::wstring_view name, std::string_view firstBytes)
{
    return std::any_of(std::begin(kFormats), std::end(kFormats), [&](const Format& format) {
        return format.kind == kind && HasExtension(name, format.extensions) && Matches(format.first, firstBytes) &&
               Matches(format.second, firstBytes);
    });
}
