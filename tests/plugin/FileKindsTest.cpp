#include "plugin/text/FileKinds.h"

#include <gtest/gtest.h>

using namespace std::string_view_literals;

TEST(FileKinds, TheNameAndTheFirstBytesMustAgree)
{
    // The signatures as each format defines them.
    const std::string_view jpeg = "\xFF\xD8\xFF\xE0\0\x10JFIF\0\1"sv;
    const std::string_view png = "\x89PNG\r\n\x1A\n\0\0\0\x0D"sv;
    const std::string_view avi = "RIFF\x10\0\0\0AVI LIST"sv;
    const std::string_view kvr = "\0\0\1\xE1\x20\0\0\0"sv;
    const std::string_view text = "\xFF\xFEh\0i\0"sv;
    const struct {
        KXFileKind kind;
        const wchar_t* name;
        std::string_view bytes;
        bool isOfKind;
    } cases[] = {
        {KXFileKind::Picture, L"C:\\a\\x.jpg", jpeg, true},
        {KXFileKind::Picture, L"x.JPEG", jpeg, true},
        {KXFileKind::Picture, L"x.png", png, true},
        {KXFileKind::Picture, L"x.bmp", "BM\x36\0\0\0"sv, true},
        {KXFileKind::Picture, L"id_rsa.jpg", "-----BEGIN OPENSSH PRIVATE KEY-----"sv, false},
        {KXFileKind::Picture, L"x.png", jpeg, false},
        {KXFileKind::Picture, L"x.gif", "GIF89a"sv, false},
        {KXFileKind::Picture, L"x.jpg", "\xFF\xD8"sv, false},
        {KXFileKind::Picture, L"x", jpeg, false},
        {KXFileKind::Picture, L"C:\\a.jpg\\x", jpeg, false},
        {KXFileKind::Text, L"report.xls", text, true},
        {KXFileKind::Text, L"report.txt", "plain ANSI"sv, false},
        {KXFileKind::Text, L"key.pem", text, false},
        {KXFileKind::Recording, L"x.kvr", kvr, true},
        {KXFileKind::Recording, L"x.avi", avi, true},
        {KXFileKind::Recording, L"x.avi", "RIFF\x10\0\0\0WAVEfmt "sv, false},
        {KXFileKind::Recording, L"x.kvr", "\0\0\0\1"sv, false},
        {KXFileKind::Recording, L"x.jpg", jpeg, false},
    };
    for (const auto& [kind, name, bytes, isOfKind] : cases)
        EXPECT_EQ(IsOfKind(kind, name, bytes.substr(0, kKindSignatureLength)), isOfKind) << int(kind) << ' ' << name;
}
