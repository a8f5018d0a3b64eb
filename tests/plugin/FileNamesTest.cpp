#include "plugin/text/FileNames.h"
#include "plugin/text/RegistryScript.h"

#include <gtest/gtest.h>

TEST(FileNames, AFolderHoldsWhatLiesBelowIt)
{
    EXPECT_TRUE(IsInsideFolder(LR"(C:\Auto\x.txt)", LR"(c:\auto\)"));
    EXPECT_FALSE(IsInsideFolder(LR"(C:\Autostart\x.txt)", LR"(C:\Auto)"));
}

// The rules by which CommandLineToArgvW splits a command line.
TEST(FileNames, AnArgumentInQuotesKeepsItsBackslashesAndQuotes)
{
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {{LR"(C:\a b\)", LR"("C:\a b\\")"},
                                                               {LR"(C:\a\\)", LR"("C:\a\\\\")"},
                                                               {LR"(C:\a)", LR"("C:\a")"},
                                                               {LR"(a\"b)", LR"("a\\\"b")"},
                                                               {LR"(a"b)", LR"("a\"b")"},
                                                               {L"", LR"("")"},
                                                               {LR"(\\server\share\)", LR"("\\server\share\\")"}};
    for (const auto& [text, quoted] : cases)
        EXPECT_EQ(QuotedArgument(text), quoted) << text;
}

TEST(FileNames, ALogoIsAPictureOnTheWebForOneFolder)
{
    EXPECT_TRUE(IsPictureUrl(L"HTTPS://host/a.b/logo.JPEG"));
    for (const wchar_t* url :
         {L"ftp://host/a.png", L"C:\\a.png", L"http://host/a.dll", L"http://host/a.png/", L"http://host/a"})
        EXPECT_FALSE(IsPictureUrl(url)) << url;

    EXPECT_TRUE(IsSingleFolderName(L"C0.1"));
    for (const wchar_t* name : {L".", L"..", L".. ", L"a/b", L"a\\b", L"C:"})
        EXPECT_FALSE(IsSingleFolderName(name)) << name;
}

TEST(RegistryScript, ReplacementsMayHoldAnythingAndFaultsAreRefused)
{
    const RegistryReplacements replacements{{L"MODULE", LR"(C:\O'Neil 100%\a.dll)"}};
    const auto keys = ParseRegistryScript(L"HKCR { NoRemove A { 'B b' = s '%MODULE%, 1' } }", replacements);
    ASSERT_TRUE(keys);
    EXPECT_EQ(keys->at(0).children.at(0).name, L"B b");
    EXPECT_EQ(keys->at(0).children.at(0).values.begin()->second, LR"(C:\O'Neil 100%\a.dll, 1)");

    for (const wchar_t* script :
         {L"HKCR { A {", L"HKLM { }", L"HKCR { '' }", L"HKCR { A = s '%OTHER%' }", L"HKCR { } B"})
        EXPECT_FALSE(ParseRegistryScript(script, replacements)) << script;
}
