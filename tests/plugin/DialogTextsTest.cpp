#include "plugin/text/DialogTexts.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

TEST(DialogTexts, TheDefaultExtensionIsTheFirstPatternInParenthesesAndFitsItsBuffer)
{
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"Tables (*.xls)", L"xls"},
        {L"a) Tables (*.csv) (*.xls)", L"csv"},
        {L"Tables (*.xls", L""},
        {L"Tables *.xls)", L""},
        {L"(*.)", L""},
        {L"All files", L""},
        {L"(*." + std::wstring(100, L'x') + L")", std::wstring(63, L'x')},
    };
    for (const auto& [filter, extension] : cases)
        EXPECT_EQ(DefaultExtensionOf(filter), extension) << filter;
}

TEST(DialogTexts, ASavedNameGetsTheExtensionOfTheProposedOne)
{
    const std::tuple<std::wstring, std::wstring, std::wstring> cases[] = {
        {LR"(C:\x\a)", L"report.xls", LR"(C:\x\a.xls)"},     {LR"(C:\x\a.)", L"report.xls", LR"(C:\x\a.xls)"},
        {LR"(C:\x\a.XLS)", L"report.xls", LR"(C:\x\a.XLS)"}, {LR"(C:\x\a.txt)", L"report.xls", LR"(C:\x\a.txt.xls)"},
        {LR"(C:\x.y\a)", L"report.xls", LR"(C:\x.y\a.xls)"}, {LR"(C:\x\a.txt)", L"report", LR"(C:\x\a.txt)"},
    };
    for (const auto& [chosen, proposed, saved] : cases)
        EXPECT_EQ(WithExtensionOf(chosen, proposed), saved) << chosen << L" " << proposed;
}

TEST(DialogTexts, ChosenFilesBecomeFullPathsUpToTheLimit)
{
    const std::wstring one = L"C:\\a.txt\0\0"s;
    EXPECT_EQ(JoinSelection(one, 3, 5), LR"(C:\a.txt)");

    const std::wstring three = L"C:\\x y\0a.txt\0b é.txt\0c.txt\0\0"s;
    EXPECT_EQ(JoinSelection(three, 7, 2), LR"(C:\x y\a.txt|C:\x y\b é.txt)");
    EXPECT_EQ(JoinSelection(three, 7, 5), LR"(C:\x y\a.txt|C:\x y\b é.txt|C:\x y\c.txt)");

    // The dialog's buffer may end without the final zero when it is full.
    const std::wstring full = L"C:\\\0a\0bc"s;
    EXPECT_EQ(JoinSelection(full, 4, 5), LR"(C:\a|C:\bc)");
}
