/*
 * Loads XML from a file and from strings, then checks the node tree, the text serialized from it
 * and the problem reported for input that is refused. The first test follows one loose document
 * through loading, path lookup, an added attribute and writing. The others look at refusals and at
 * what stays in the tree when the text ends too early. The last two tests load from memory with
 * LoadText, so just the first one needs a folder on disk.
 */
#include "kxbase/KXXml.h"

#include "kxbase/KXString.h"
#include "support/Folders.h"

#include <gtest/gtest.h>

namespace {

TEST(Xml, ReadsAFileAndWritesItBack)
{
    const test::TempFolder folder;
    // The sample is loose on purpose: y=3 has no quotes, </cd> closes <ab:cd> without the prefix,
    // and text follows the root. Loading still returns 0, and writing gives regular XML without
    // the empty attribute or the comments.
    test::WriteText(folder.Path("a.xml"),
                    "<?xml version=\"1.0\"?>\n<!-- <old> -->\n"
                    "<ab:cd x=\"1 2\" gone=\"\" y=3>\n<!-- <a><b>no</b></a> -->\n"
                    "<a/><A Load=\"false\"><b>a &amp; b &#65;\r\n&lt;c&gt;&quot;&apos;</b></A>\n</cd>rest");
    CKXXmlNode root;
    ASSERT_EQ(root.LoadFile(test::LocalPath(folder.Path("a.xml"))), 0);

    // The lookup ignores case and must go on past the empty <a/> to the later <A>, since that is
    // the one that holds <b>.
    const CKXXmlNode* leaf = root.FindPath("a.B");
    ASSERT_NE(leaf, nullptr);
    // Named entities are decoded, but a numeric reference is not: &#65; loses its ampersand and
    // stays as #65;. The line break is dropped.
    EXPECT_EQ(leaf->Text(), "a & b #65;<c>\"'");
    EXPECT_EQ(root.FindPath("b"), leaf);
    EXPECT_EQ(root.FindPath("b.a"), nullptr);
    EXPECT_EQ(leaf->Parent()->FindLoadAttribute()->value, "false");
    EXPECT_EQ(root.AddPathAttribute(""), -1);
    // An empty path was refused with -1 above and adds nothing; this one is written ahead of x,
    // although it was added last.
    EXPECT_EQ(root.AddPathAttribute("C:"), 0);

    CKXString text;
    ASSERT_EQ(root.Serialize(text), 0);
    EXPECT_EQ(text.View(), "<ab:cd path=\"C:\" x=\"1 2\" y=\"3\">\n<a/>\n<A Load=\"false\">\n"
                           "<b>\na &amp; b #65;&lt;c&gt;\"'\n</b>\n</A>\n</ab:cd>\n");
}

TEST(Xml, RefusesWhatIsNoElement)
{
    // The loop stops at 333,334 nested tags, or 1,000,002 characters.
    std::string deep;
    while (deep.size() < 1'000'000)
        deep += "<a>";
    // The text with a zero byte in it is given its length, 3 + 1 + 4 = 8, because a plain literal
    // would end at that byte.
    const std::pair<std::string, KXXmlProblem> cases[] = {{"<?xml?><!-- <a/> -->", KXXmlProblem::kNoElement},
                                                          {"</a>", KXXmlProblem::kNoElement},
                                                          {"<a><b/>", KXXmlProblem::kCutShort},
                                                          {"<a><b/><c", KXXmlProblem::kCutShort},
                                                          {deep, KXXmlProblem::kTooDeep},
                                                          {"\xFE\xFF\0<\0a\0/\0>", KXXmlProblem::kUtf16},
                                                          {std::string("<a>\0</a>", 8), KXXmlProblem::kNotText},
                                                          {"<a>\x1b</a>", KXXmlProblem::kNotText}};
    CKXXmlNode node;
    for (const auto& [text, expected] : cases) {
        KXXmlProblem problem = KXXmlProblem::kNone;
        EXPECT_EQ(node.LoadText(text, &problem), -1) << text.substr(0, 20);
        EXPECT_EQ(problem, expected) << text.substr(0, 20);
    }
    // Tab, carriage return and line feed are the control characters accepted here, unlike the
    // escape character refused above.
    EXPECT_EQ(node.LoadText("<a>\t\r\n\xC3\xA9</a>"), 0);
    EXPECT_EQ(node.LoadFile(""), -4);
    EXPECT_EQ(node.LoadFile("no such file"), -20);
}

TEST(Xml, KeepsTheStartTagsAndTheWholeElementsOfATextCutShort)
{
    CKXXmlNode root;
    // The load reports failure and yet leaves the tree usable. <b> and <d> are found without their
    // end tags, but the 23 inside <d> is not kept as its text.
    EXPECT_EQ(root.LoadText(R"(<a><b Load="false"><c>1</c><d>23)"), -1);
    const CKXXmlNode* b = root.FindPath("b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->FindLoadAttribute()->value, "false");
    EXPECT_EQ(root.FindPath("c")->Text(), "1");
    ASSERT_NE(root.FindPath("d"), nullptr);
    EXPECT_EQ(root.FindPath("d")->Text(), "");
}

} // namespace
