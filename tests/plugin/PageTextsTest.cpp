#include "plugin/text/PageTexts.h"
#include "KXMedia/KXRecordDescriptor.h"
#include "kxbase/KXBase64.h"
#include "plugin/text/LocalFileUrl.h"
#include "plugin/text/PlaybackXml.h"

#include <gmock/gmock.h>

using testing::HasSubstr;

namespace {

// 2024-08-29 10:00:00 and 10:05:09, packed by hand.
constexpr uint32_t kStart = 24u << 26 | 8 << 22 | 29 << 17 | 10 << 12;
constexpr uint32_t kEnd = kStart | 5 << 6 | 9;

struct Record {
    explicit Record(size_t size) : bytes(size, 0xEE)
    {
        Put(0, 2, 3).Put(2, 1, 0).Put(3, 1, 4).Put(4, 2, 2).Put(6, 1, 7).Put(7, 1, 1);
    }

    Record& Put(size_t offset, size_t width, uint32_t value)
    {
        for (size_t index = 0; index < width; ++index)
            bytes[offset + index] = uint8_t(value >> 8 * index);
        return *this;
    }

    std::string Xml(bool pictures, PlusCodecs plus = {}) const
    {
        std::string text;
        KX_Base64Encode(text, bytes.data(), bytes.size());
        return TransformToPlaybackXml(text, pictures, plus);
    }

    std::vector<uint8_t> bytes;
};

Record Video()
{
    return Record(72).Put(8, 1, 1).Put(16, 4, kStart).Put(20, 4, kEnd).Put(28, 4, 5000).Put(32, 2, 0x12);
}

Record Picture()
{
    return Record(44).Put(8, 4, 70000).Put(20, 2, 6).Put(24, 4, kEnd).Put(28, 4, 2048);
}

} // namespace

TEST(PlaybackXml, AVideoRecordIsWrittenToTheByteAndAPartialOneLeftOut)
{
    Record record = Video();
    record.bytes.resize(72 + 71);
    EXPECT_EQ(
        record.Xml(false),
        "<data>\n<filetype>video</filetype>\n<occurtype>event</occurtype>\n<channel>5</channel>\n"
        "<starttime>2024-08-29t10:00:00z</starttime>\n<endtime>2024-08-29t10:05:09z</endtime>\n"
        "<filename>04_2024-08-29-10-00-00_2024-08-29-10-05-09_01_07_131075_02_00_01_0004\n</filename>\n"
        "<codetype>H.264</codetype>\n<filesize>4</filesize>\n<address>\n"
        "<idf>3</idf>\n<ids>0</ids>\n<idc>5</idc>\n<idb>2</idb>\n<idp>7</idp>\n<idd>1</idd>\n</address>\n</data>\n");
    EXPECT_EQ(TransformToPlaybackXml("", false, {}), "");
}

TEST(PlaybackXml, APictureRecordIsWrittenToTheByte)
{
    EXPECT_EQ(
        Picture().Xml(true),
        "<data>\n<filetype>picture</filetype>\n<occurtype>face</occurtype>\n<channel>5</channel>\n"
        "<starttime>2024-08-29t10:05:09z</starttime>\n<endtime>2024-08-29t10:05:09z</endtime>\n"
        "<filename>04_2024-08-29-10-05-09_2024-08-29-10-05-09_01_07_131075_02_01_06_0002\n</filename>\n"
        "<filesize>2</filesize>\n<address>\n<idx>0000070000\n</idx>\n"
        "<idf>3</idf>\n<ids>1</ids>\n<idc>5</idc>\n<idb>2</idb>\n<idp>7</idp>\n<idd>1</idd>\n</address>\n</data>\n");
    EXPECT_THAT(Picture().Put(20, 2, 9).Xml(true), testing::AllOf(HasSubstr(">unknown<"), HasSubstr("_09_0002\n")));
}

// The page may have sorted them its own way, newest first for instance.
TEST(PlaybackXml, RecordsKeepThePagesOrder)
{
    constexpr uint32_t kLater = kStart + (1 << 12);
    const auto starts = [](const std::string& xml) {
        std::vector<std::string> found;
        for (size_t at = xml.find("<starttime>"); at != xml.npos; at = xml.find("<starttime>", at + 1))
            found.push_back(xml.substr(at + 11, 19));
        return found;
    };
    for (const bool pictures : {false, true}) {
        const size_t time = pictures ? 24 : 16;
        Record records = pictures ? Picture().Put(time, 4, kLater) : Video().Put(time, 4, kLater);
        const Record earlier = pictures ? Picture().Put(time, 4, kStart) : Video().Put(time, 4, kStart);
        records.bytes.insert(records.bytes.end(), earlier.bytes.begin(), earlier.bytes.end());
        records.bytes.insert(records.bytes.end(), records.bytes.begin(), records.bytes.begin() + earlier.bytes.size());
        EXPECT_THAT(starts(records.Xml(pictures)),
                    testing::ElementsAre("2024-08-29t11:00:00", "2024-08-29t10:00:00", "2024-08-29t11:00:00"))
            << pictures;
    }
}

TEST(PlaybackXml, OccurrencesAndCodecsHaveThePagesNames)
{
    const struct {
        uint32_t flags, stream;
        const char *name, *code;
    } occurrences[] = {{0, 0, ">timing<", "_00_0004"},     {0x03, 0, ">timing<", "_00_0004"},
                       {0x04, 0, ">unkonwn<", "_02_0004"}, {0x18, 0, ">unkonwn<", "_03_0004"},
                       {0x10, 0, ">manual<", "_04_0004"},  {0x20, 0, ">timing<", "_00_0004"},
                       {0x12, 1, ">unkonwn<", "_32_0004"}};
    for (const auto& row : occurrences) {
        EXPECT_THAT(Video().Put(32, 2, row.flags).Put(2, 1, row.stream).Xml(false),
                    testing::AllOf(HasSubstr(row.name), HasSubstr(row.code)));
    }

    const struct {
        uint32_t codec;
        PlusCodecs plus;
        const char* name;
    } codecs[] = {{2, {}, ">H.265<"},
                  {16, {true, false}, ">H.264+<"},
                  {31, {false, true}, ">none<"},
                  {47, {false, true}, ">H.265+<"},
                  {32, {true, false}, ">none<"},
                  {48, {true, true}, ">none<"}};
    for (const auto& row : codecs)
        EXPECT_THAT(Video().Put(8, 1, row.codec).Xml(false, row.plus), HasSubstr(row.name));
}

TEST(RecordFileDesc, IsReadWholeOrAsFarAsItGoes)
{
    KXRecordFileDesc desc;
    EXPECT_FALSE(KXParseRecordFileDesc("0_2024-8-29-10-0-0", desc));
    ASSERT_TRUE(KXParseRecordFileDesc("x&filename=0_2024-8-29-10-0-0_2024-8-29-10-5-9_1_2_3_4_1_32_2048\n", desc));
    EXPECT_EQ(std::tuple(desc.channel, desc.fileType, desc.code, desc.sizeKiB), std::tuple(1, 1, 32, 2048));
    EXPECT_EQ(std::pair(desc.start.GetPacked(), desc.end.GetPacked()), std::pair(kStart, kEnd));

    ASSERT_TRUE(KXParseRecordFileDesc("filename=08_2024-08", desc));
    EXPECT_EQ(std::tuple(desc.channel, desc.fileType, desc.code, desc.sizeKiB), std::tuple(9, 1, 32, 2048));
    EXPECT_FALSE(desc.start.IsSet() || desc.end.IsSet());
}

TEST(RecordFileDesc, ReadsBackTheNegativeNumberThatAHighBlockNumberIsWrittenAs)
{
    const std::string xml = Video().Put(4, 2, 0x8002).Xml(false);
    const std::string filename = xml.substr(xml.find("<filename>") + std::strlen("<filename>"));
    ASSERT_THAT(filename, HasSubstr("_01_07_-2147352573_32770_"));
    const std::optional<KXRecordDescriptor> read = KXRecordDescriptor::Parse(filename);
    ASSERT_TRUE(read);
    EXPECT_EQ(std::tuple(read->cluster, read->secondPosition, read->kilobytes), std::tuple(0x80020003u, 0x8002u, 4u));
    EXPECT_EQ(read->end.GetPacked(), kEnd);
}

TEST(PageTexts, StreamIdsColoursAnd3DReports)
{
    int channel = -1;
    int stream = -1;
    EXPECT_FALSE(KXParseStreamIds(nullptr, channel, stream));
    EXPECT_FALSE(KXParseStreamIds("zuta://h/mode=real&idc=3", channel, stream));
    EXPECT_EQ(std::pair(channel, stream), std::pair(3, -1));
    EXPECT_TRUE(KXParseStreamIds("zuta://h/ids=2&idc=12", channel, stream));
    EXPECT_EQ(std::pair(channel, stream), std::pair(12, 2));

    ColourReader colours;
    EXPECT_EQ(colours.Read("RGB(255, 0,0)"), 0x0000FFu);
    EXPECT_EQ(colours.Read("red"), 0x0000FFu);
    EXPECT_EQ(colours.Read("RGB(0,0,300)"), 0x2C0000u);
    EXPECT_EQ(colours.Read("RGB(1,99999999999,7)"), 0x2C0001u);

    EXPECT_EQ(Format3DInfo({1, 2, 30, 40}, {0, 0, 640, 480}, 1), "screen:640,480|rect:1,2,30,40|direction:1");
    EXPECT_EQ(Format3DInfo({1, 2, 30, 2}, {0, 0, 640, 480}, 1), "screen:640,480|point:1,2");
}

TEST(LocalFileUrl, HasItsKeysInOrder)
{
    EXPECT_EQ(FormatLocalFileUrl({.picture = true, .withSize = true, .format = kFormatJpg}, "C:\\a b\\", 256),
              "filew://local/type=pic&format=jpg&pathname=C:\\a b\\");
    EXPECT_EQ(FormatLocalFileUrl({.withSize = true}, "C:\\", 64),
              "filew://local/type=rec&size=64&format=kvr&pathname=C:\\");
    EXPECT_EQ(FormatLocalFileUrl({.forReading = true, .format = kFormatAvi, .merge = true}, "C:\\", 64),
              "filer://local/type=rec&format=avi&merge=true&filename=C:\\");
    EXPECT_EQ(FormatLocalFileUrl({.format = 2}, "C:\\", 64), std::nullopt);
}
