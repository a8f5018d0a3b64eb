#include "kxbase/KXDebug.h"
#include "kxbase/KXList.h"
#include "kxbase/KXSettings.h"
#include "kxbase/KXString.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(String, GrowsInStepsUpToItsMaximum)
{
    CKXString text(64, 5);
    EXPECT_EQ(text.AppendFill('a', 31), 31);
    EXPECT_EQ(text.Capacity(), 32);
    EXPECT_EQ(text.AppendFormat("%032d", 7), 32);
    EXPECT_EQ(text.Capacity(), 64);
    EXPECT_EQ(text.Append("x"), kFailed);
    EXPECT_EQ(text.AppendFill('x', 1), kOutOfMemory);
    EXPECT_EQ(text.ReplaceAll("7", "77").View(), std::string(31, 'a') + std::string(31, '0') + "7");
}

TEST(String, ServesAsAReceiveBuffer)
{
    CKXString buffer;
    buffer.Reserve(10);
    std::memcpy(buffer.Data(),
                "012\0"
                "456789",
                10);
    EXPECT_EQ(buffer.AddLength(buffer.GetFreeSpace() + 1), kFailed);
    EXPECT_EQ(buffer.AddLength(10), 10);
    EXPECT_EQ(buffer.EraseFront(4), 6);
    EXPECT_STREQ(buffer.CStr(), "456789");
    EXPECT_EQ(buffer.EraseFront(-1), 0);
}

TEST(String, TakesPartsOfItself)
{
    CKXString text("aab");
    text.AppendString(text);
    EXPECT_EQ(text.View(), "aabaab");
    text.Assign(text.CStr() + 1);
    EXPECT_EQ(text.View(), "abaab");
    EXPECT_EQ(CKXString("aaaa").ReplaceAll("aa", "a").View(), "aa");
    EXPECT_FALSE(CKXString().Equals(""));
    EXPECT_TRUE(CKXString().IsEqual(CKXString()));
}

TEST(String, FreeFunctionsTakeZeroForTheWholeText)
{
    const char* text = "one two one";
    EXPECT_EQ(KX_StrFind("two", text, 0), text + 4);
    EXPECT_EQ(KX_StrFind("two", text, 6), nullptr);
    EXPECT_EQ(KX_StrFindLast("one", text, 0), text + 8);
    EXPECT_EQ(KX_FindChar('t', text, text + 4), text + 4);
    EXPECT_FALSE(KX_StartsWithAt(text, text + 2, "one"));
    EXPECT_TRUE(KX_StrEqual(nullptr, ""));

    char* held = KX_StrDup(text, 3);
    EXPECT_EQ(KX_StrReplace(&held, "one"), nullptr);
    EXPECT_STREQ(KX_StrReplace(&held, held + 1), "ne");
    KX_StrReplace(&held, nullptr);
    EXPECT_EQ(held, nullptr);

    char field[80];
    EXPECT_EQ(KX_StrCopy80(field, std::string(100, 'x').c_str()), 79);
    EXPECT_EQ(field, std::string(79, 'x'));
}

TEST(List, KeepsOrderAndReleasesOnlyWhatIsStillInIt)
{
    CKXListP<int> list;
    auto* middle = list.AddTail(new int(2));
    list.InsertBefore(middle, new int(1));
    list.InsertAfter(middle, new int(3));
    list.InsertBefore(nullptr, new int(0));
    list.InsertAfter(nullptr, new int(4));
    list.RemoveNode(middle);
    int* taken = nullptr;
    ASSERT_EQ(list.RemoveTail(taken), kOk);
    EXPECT_EQ(*std::unique_ptr<int>(taken), 4);

    std::vector<int> values;
    for (const int* value : list)
        values.push_back(*value);
    EXPECT_EQ(values, (std::vector{0, 1, 3}));
    EXPECT_EQ(list.GetAt(-1), nullptr);
    EXPECT_EQ(list.GetAt(3), nullptr);
    EXPECT_EQ(CKXListP<int>().RemoveHead(taken), kEmpty);

    CKXList blocks;
    EXPECT_EQ(blocks.RemoveHead(), nullptr);
    blocks.AddTail(KX_StrDup("freed with the list"));
}

TEST(Log, IndentsFurtherLinesAndReachesTheHubWhileItHasUsers)
{
    std::string logged;
    EXPECT_EQ(KX_DebugInit(), 1);
    EXPECT_EQ(KX_DebugInit(), 2);
    EXPECT_EQ(KX_DebugUninit(), 1);
    KX_GetDebugHub()->Signal().Connect(&logged, [](void* user, void*, KXEvent, void* text, intptr_t length) {
        static_cast<std::string*>(user)->assign(static_cast<char*>(text), *reinterpret_cast<int*>(length));
        return 0;
    });

    const std::string indent(15, ' ');
    const std::pair<const char*, std::string> cases[] = {
        {"100%", "100%\n"},
        {"a\nb\n", "a\n" + indent + "b\n"},
        {"a\r\nb\n\rc", "a\r\n" + indent + "b\n\r" + indent + "c\n"},
        {"a\r\r", "a\r" + indent + "\r"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(KX_Log("%s", text), int(15 + expected.size()));
        EXPECT_EQ(logged.substr(13), "] " + expected);
    }
    EXPECT_EQ(KX_LogText(nullptr), 0);

    EXPECT_EQ(KX_DebugUninit(), 0);
    EXPECT_EQ(KX_DebugUninit(), 0);
    EXPECT_EQ(KX_GetDebugHub(), nullptr);
}

TEST(Settings, AnEmptyDefaultKeyIsTheFactoryOne)
{
    KX_SetDefaultKey("site key");
    EXPECT_EQ(KX_GetDefaultKey(), "site key");
    KX_SetDefaultKey("");
    EXPECT_EQ(KX_GetDefaultKey(), "4958607182736495");
}

} // namespace
