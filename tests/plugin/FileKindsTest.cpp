#include "plugin/text/FileKinds.h"

#include <gtest/gtest.h>

using namespace std::string_view_literals;

TEST(FileKinds, TheNameAndTheFirstBytesMustAgree)
{
    // The signatures as the formats' own specifications give them.
    const std::string_view jpeg = "\xFF\xD8\xFF\xE0\0\x10JFIF\0\1"sv;
    const std::string_view png = "\x89PNG\r\n\x1A\n\0\0\0\x0D"sv;
    const std::string_view avi = "RIFF\x10\0\0\0AVI LIST"sv;
    const std::string_view kvr = "\0\0\1\xE1\x20\0\0\0"sv;
    const std::string_view text = "\xFF\xFEh\0i\0"sv;
    const struct {
        FileKind kind;
        const wchar_t* name;
        std::string_view bytes;
        bool isOfKind;
    } cases[] = {
        {FileKind::Picture, L"C:\\a\\x.jpg", jpeg, true},
        {FileKind::Picture, L"x.JPEG", jpeg, true},
        {FileKind::Picture, L"x.png", png, true},
        {FileKind::Picture, L"x.bmp", "BM\x36\0\0\0"sv, true},
        {FileKind::Picture, L"id_rsa.jpg", "-----BEGIN OPENSSH PRIVATE KEY-----"sv, false},
        {FileKind::Picture, L"x.png", jpeg, false},
        {FileKind::Picture, L"x.gif", "GIF89a"sv, false},
        {FileKind::Picture, L"x.jpg", "\xFF\xD8"sv, false},
        {FileKind::Picture, L"x", jpeg, false},
        {FileKind::Picture, L"C:\\a.jpg\\x", jpeg, false},
        {FileKind::Text, L"report.xls", text, true},
        {FileKind::Text, L"report.txt", "plain ANSI"sv, false},
        {FileKind::Text, L"key.pem", text, false},
        {FileKind::Recording, L"x.kvr", kvr, true},
        {FileKind::Recording, L"x.avi", avi, true},
        {FileKind::Recording, L"x.avi", "RIFF\x10\0\0\0WAVEfmt "sv, false},
        {FileKind::Recording, L"x.kvr", "\0\0\0\1"sv, false},
        {FileKind::Recording, L"x.jpg", jpeg, false},
    };
    for (const auto& [kind, name, bytes, isOfKind] : cases)
        EXPECT_EQ(IsOfKind(kind, name, bytes.substr(0, kKindSignatureLength)), isOfKind) << int(kind) << ' ' << name;
}
