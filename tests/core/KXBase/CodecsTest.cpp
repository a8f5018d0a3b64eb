#include "kxbase/KXBase64.h"
#include "kxbase/KXBitSet.h"
#include "kxbase/KXMD5.h"
#include "kxbase/KXString.h"

#include <gtest/gtest.h>

namespace {

std::string Decoded(std::string_view text, bool trim = false)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(KX_Base64Decode(bytes, text, trim));
    return {bytes.begin(), bytes.end()};
}

TEST(Base64, MatchesTheVectorsOfRfc4648)
{
    const std::pair<std::string, std::string> vectors[] = {
        {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},         {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xFB\xFF\xBF", "+/+/"}};
    for (const auto& [plain, encoded] : vectors) {
        CKXString text;
        EXPECT_EQ(text.AppendBase64(plain.data(), int(plain.size())), int(encoded.size()));
        EXPECT_EQ(text.View(), encoded);
        EXPECT_EQ(Decoded(encoded), plain);
    }
    EXPECT_EQ(CKXString().AppendBase64("", 0), -1);
}

TEST(Base64, DecodesImperfectText)
{
    EXPECT_EQ(Decoded("Zm\r\n9vYm\nFy"), "foobar");
    EXPECT_EQ(Decoded("Zm9vYmF"), "foo");
    EXPECT_EQ(Decoded("Zg==Zm9v"), "f");
    EXPECT_EQ(Decoded("Zg!!"), std::string("f\0\0", 3));
    EXPECT_EQ(Decoded("Zg!!", true), "f");
}

TEST(Md5, MatchesTheVectorsOfRfc1321)
{
    EXPECT_EQ(KX_MD5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(KX_MD5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(KX_MD5Hex("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
    EXPECT_EQ(KX_MD5Hex("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"),
              "d174ab98d277d9f5a5611c2c9f419d9f");
    EXPECT_EQ(KX_MD5Hex("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
              "57edf4a22be3c955ac49da2e2107b67a");
}

TEST(BitSet, CopiesTakeTheSourcesSizeAndResizingClears)
{
    KXBitSetHolder small;
    ASSERT_TRUE(KX_BitSetCreate(&small));
    EXPECT_EQ(small->words.size(), 4u);
    EXPECT_FALSE(KX_BitSetTest(small.get(), 128));

    KXBitSet large;
    KX_BitSetResize(&large, 225);
    large.words.at(7) = 2;
    ASSERT_TRUE(KX_BitSetCopy(small.get(), &large));
    EXPECT_TRUE(KX_BitSetTest(small.get(), 225));
    EXPECT_FALSE(KX_BitSetIsEmpty(small.get()));
    KX_BitSetResize(small.get(), 256);
    EXPECT_TRUE(KX_BitSetIsEmpty(small.get()));
}

} // namespace
