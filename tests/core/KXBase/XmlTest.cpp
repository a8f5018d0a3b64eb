#include "kxbase/KXXml.h"

#include "kxbase/KXString.h"
#include "support/Folders.h"

#include <gtest/gtest.h>

namespace {

TEST(Xml, ReadsAFileAndWritesItBack)
{
    const test::TempFolder folder;
    test::WriteText(folder.Path("a.xml"),
                    "<?xml version=\"1.0\"?>\n<!-- <old> -->\n"
                    "<ab:cd x=\"1 2\" gone=\"\" y=3>\n<!-- <a><b>no</b></a> -->\n"
                    "<a/><A Load=\"false\"><b>a &amp; b &#65;\r\n&lt;c&gt;&quot;&apos;</b></A>\n</cd>rest");
    CKXXmlNode root;
    ASSERT_EQ(root.LoadFile(test::LocalPath(folder.Path("a.xml"))), 0);

    const CKXXmlNode* leaf = root.FindPath("a.B");
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->Text(), "a & b #65;<c>\"'");
    EXPECT_EQ(root.FindPath("b"), leaf);
    EXPECT_EQ(root.FindPath("b.a"), nullptr);
    EXPECT_EQ(leaf->Parent()->FindLoadAttribute()->value, "false");
    EXPECT_EQ(root.AddPathAttribute(""), -1);
    EXPECT_EQ(root.AddPathAttribute("C:"), 0);

    CKXString text;
    ASSERT_EQ(root.Serialize(text), 0);
    EXPECT_EQ(text.View(), "<ab:cd path=\"C:\" x=\"1 2\" y=\"3\">\n<a/>\n<A Load=\"false\">\n"
                           "<b>\na &amp; b #65;&lt;c&gt;\"'\n</b>\n</A>\n</ab:cd>\n");
}

TEST(Xml, RefusesWhatIsNoElement)
{
    std::string deep;
    while (deep.size() < 1'000'000)
        deep += "<a>";
    CKXXmlNode node;
    for (const std::string& text :
         {std::string("<?xml?><!-- <a/> -->"), std::string("</a>"), std::string("<a><b/>"), deep})
        EXPECT_EQ(node.LoadText(text), -1) << text.substr(0, 20);
    EXPECT_EQ(node.LoadFile(""), -4);
    EXPECT_EQ(node.LoadFile("no such file"), -20);
}

} // namespace
