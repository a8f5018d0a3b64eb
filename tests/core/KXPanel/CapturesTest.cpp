/*
 * Follows smart packets through CollectCaptures, which turns a parsed frame into files to save,
 * records to show and a comparison, and through the functions that turn records into text. The
 * last test sends frames down the same path through CaptureWorkers, partly from a second thread,
 * with FakeStrip in place of the display.
 */
#include "KXPanel/Labels.h"
#include "KXPanel/SnapshotFolders.h"
#include "KXPanel/captures/CaptureTexts.h"
#include "KXPanel/captures/CaptureWorkers.h"
#include "os/File.h"
#include "support/Folders.h"
#include "support/SmartPackets.h"
#include "support/Wait.h"

#include <gmock/gmock.h>

#include <thread>

using namespace test::smart;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// 2024-03-05 14:07:09
constexpr uint32_t kTime = 24u << 26 | 3u << 22 | 5u << 17 | 14u << 12 | 7u << 6 | 9u;

std::string Jpeg(int type, const std::string& bytes, int milliseconds = 45)
{
    return Item(type, JpegFrame(bytes, 64, 48, kTime, milliseconds));
}

std::string Names(const std::string& first, const std::string& second)
{
    return Item(kTexts, Texts(first, second));
}

KXPtr<IKXSmartFrame> Frame(const std::vector<Section>& sections)
{
    return IKXSmartFrame::Create(Packet(sections).Get());
}

// "path=content"
std::vector<std::string> Files(const std::vector<Section>& sections, SmartKind kind, const std::string& folder = "F/")
{
    std::vector<std::string> files;
    for (const IPictureInfo& file : CollectCaptures(*Frame(sections), kind, folder, {}).files)
        files.push_back(std::string(file.path).append("=").append(AsText(file.picture->Payload())));
    return files;
}

template <class Record>
Record Collected(SmartKind kind, const Section& section)
{
    // at(0) throws when nothing was collected, and the cast when the record is of another type.
    // The record is returned by value, since the captures end with this statement.
    return dynamic_cast<const Record&>(*CollectCaptures(*Frame({section}), kind, "F/", {}).records.at(0));
}

// Bytes at their offsets, with zeros between them.
std::string Record(size_t size, const std::vector<std::pair<size_t, std::string>>& fields)
{
    std::string record(size, '\0');
    for (const auto& [offset, bytes] : fields)
        bytes.copy(&record[offset], bytes.size());
    return record;
}

// Keeps the picture text shown at each place. The lock is needed because the test polls Shows
// while ShowRecord may be running on another thread.
class FakeStrip final : public RecordDisplay<ISmartInfo> {
public:
    size_t Capacity() const override { return 3; }
    void ShowRecord(size_t place, std::shared_ptr<const ISmartInfo> record) override
    {
        const CKXGuard guard(m_lock);
        m_shown.at(place) = AsText(static_cast<const ISmartTargetInfo&>(*record).picture->Payload());
    }
    bool Shows(const std::vector<std::string>& pictures)
    {
        const CKXGuard guard(m_lock);
        return m_shown == pictures;
    }

private:
    CKXMutex m_lock;
    // An int does not convert to a string, so the braces make three empty texts and not a list of
    // one.
    std::vector<std::string> m_shown{3};
};

} // namespace

TEST(CaptureFiles, AreNamedAfterTheRecordsTheTimeAndTheIds)
{
    // The frame's time ends in 007 and the objects' in 045, which shows whose time a name takes:
    // faces take the frame's, plate 5 its own. Face 14 has no picture, so it appears only among
    // the ids of the whole picture.
    const std::vector<Section> sections{
        Section(kFrame, {Jpeg(kPicture, "whole", 7), Names("Site", "Hall")}),
        Section(kFaces, {Object(12, {}, {Jpeg(kPicture, "face"), Jpeg(kSecondPicture, "bust"), Names("Cam1", "Door")}),
                         Object(13, {}, {Jpeg(kPicture, "nameless")}), Object(14, {})}),
        Section(kPlates, {Plate(5, {}, {Jpeg(kPicture, "plate"), Names(R"(..\a:b)", R"("*/<>?|c)")}),
                          Plate(6, {}, {Jpeg(kPicture, "nameless")})})};
    EXPECT_THAT(Files(sections, SmartKind::Face),
                ElementsAre("F/Site_Hall_20240305T140709007_12_13_14_YT.jpg=whole",
                            "F/Cam1_Door_20240305T140709007_12.jpg=face",
                            "F/Cam1_Door_20240305T140709007_12_gj.jpg=bust", "F/20240305T140709007_13.jpg=nameless"));
    // Characters such as path separators are left out of the names, so the two dots stay part of a
    // plain file name. Plate 6 has a picture but no names, and unlike face 13 it gets no file.
    EXPECT_THAT(Files(sections, SmartKind::LicensePlate), ElementsAre("F/Site_Hall_20240305T140709007_5_6_YT.jpg=whole",
                                                                      "F/..ab_c_20240305T140709045_5.jpg=plate"));
    EXPECT_THAT(Files(sections, SmartKind::Face, SnapshotFolders::FromFaceFolder("")->face), IsEmpty());
    EXPECT_EQ(CollectCaptures(*Frame(sections), SmartKind::Face, "", {}).records.size(), 2u);
}

TEST(CaptureFiles, AFaceCutFromTheFrameIsShownButNotSaved)
{
    const auto frame = Frame({Section(kFaces, {Object(1, {}, {Names("a", "b")})})});
    // Set after parsing, this picture does not count as one the face brought along.
    frame->GetFace(0)->SetPicture(CPacket::Create(kFramePicture, kCodecJpeg, AsBytes("cut")).Get());
    const SmartCaptures captures = CollectCaptures(*frame, SmartKind::Face, "F/", {});
    EXPECT_THAT(captures.files, IsEmpty());
    EXPECT_EQ(captures.records.size(), 1u);
}

TEST(CaptureTexts, AFacesValuesCountOnlyWhenTheyAreMarkedAsSent)
{
    // Bits in the first number say which values were sent, and those in the second what they are.
    // The record's first byte marks the number at 0x45 and the list at 0x4C as sent.
    const auto face = [](int presentBits, int valueBits, int recordBits, int listLength) {
        const std::string record = Record(
            2128,
            {{0, Number(recordBits, 1)}, {0x45, Number(34, 1)}, {0x4A, Number(listLength, 2)}, {0x4C, Number(7, 4)}});
        return Collected<IMRVSmartFace>(
            SmartKind::Face, Section(kFaces, {Object(1, {}, {Jpeg(kPicture, "12345"), Item(kFaceRecord, record)},
                                                     Number(presentBits, 4) + Number(valueBits, 4))}));
    };
    EXPECT_EQ(DetailsOf(face(0, 0xFF, 0, 2)).attributes, "-1|-1|-1|5||-1");
    // 0x46 marks bits 1, 2 and 6 as sent, and of these only bit 6 is set in 0x40: hence 0, 1 and
    // the last 0. 0x84 lets in 34 and the list, whose second entry is zero filling. 5 is the
    // picture's size in bytes.
    EXPECT_EQ(DetailsOf(face(0x46, 0x40, 0x84, 2)).attributes, "0|34|1|5|7,0|0");
    EXPECT_EQ(DetailsOf(face(0x06, 0x02, 0x80, 1)).attributes, "1|-1|-1|5|7|0");
    const std::string endless = DetailsOf(face(0, 0, 0x80, 0xFFFF)).attributes;
    // The list is cut at the record's end: 2052 / 4 = 513 entries, so 512 commas.
    EXPECT_EQ(std::count(endless.begin(), endless.end(), ','), (2128 - 0x4C) / 4 - 1);

    CaptureLabels labels;
    labels.Set(12, L"set");
    labels.Set(13, L"clear");
    EXPECT_EQ(CaptionOf(face(0x04, 0x04, 0, 0), labels).label, L"set");
    EXPECT_EQ(CaptionOf(face(0x04, 0x00, 0, 0), labels).label, L"clear");
    EXPECT_EQ(CaptionOf(face(0x00, 0x04, 0, 0), labels).label, L"");
    EXPECT_EQ(CaptionOf(face(0x04, 0x04, 0, 0), CaptureLabels()).label, L"") << "another site's";
}

TEST(CaptureTexts, APlatesTextsEndWithTheirFields)
{
    CaptureLabels labels;
    const auto caption = [&](const std::string& record) {
        return CaptionOf(
            Collected<ILicencePlateInfo>(SmartKind::LicensePlate, Section(kPlates, {Plate(1, {}, {}, record)})),
            labels);
    };
    // The text at 32 has 19 bytes, up to the count at 51; from 52 there is room for eight texts of
    // 32. A count of 12 is cut to eight, and -1 gives none.
    const auto counted = [&](int count) {
        return caption(
            Record(312, {{0, "AB 123"}, {32, "blue"}, {51, Number(count, 1)}, {52, "A1"}, {84, "C2"}, {116, "E3"}}));
    };
    labels.Set(3, L"Colour");
    EXPECT_EQ(counted(3).plate, L"AB 123");
    EXPECT_EQ(counted(3).upperRight, L"Colour: blue");
    EXPECT_EQ(counted(3).time.size(), 8u);
    EXPECT_EQ(counted(3).top, L"A1,C2,E3");
    EXPECT_EQ(counted(12).top, L"A1,C2,E3,,,,,");
    EXPECT_EQ(counted(-1).top, L"");

    const PlateCaption unterminated = caption(std::string(312, 'x'));
    EXPECT_EQ(unterminated.plate.size(), 32u);
    EXPECT_EQ(unterminated.upperRight.size(), 8u + 19);
    EXPECT_EQ(unterminated.top.size(), 8u * 32 + 7);
}

TEST(CaptureTexts, AComparisonNeedsAllThreePartsAndShowsItsSimilarity)
{
    // The text at 60 runs right up to the number at 188, and the one at 256 to the record's end,
    // so neither has a closing zero to stop at. 875 is in tenths of a percent.
    const std::string record =
        Item(kComparisonRecord,
             Record(512, {{60, std::string(128, 'l')}, {188, Number(875, 4)}, {256, std::string(256, 'u')}}));
    const auto collect = [](const std::vector<std::string>& items) {
        const KXViewInfo view{.deviceInfo = {"Gate"}};
        return CollectCaptures(*Frame({Section(kComparison, items)}), SmartKind::Face, "", view).comparison;
    };
    EXPECT_FALSE(collect({Jpeg(kPicture, "a"), record}));

    const ComparisonCaption caption = CaptionOf(*collect({Jpeg(kPicture, "a"), Jpeg(kLibraryPicture, "b"), record}));
    EXPECT_EQ(caption.similarity, L"87.5%");
    EXPECT_EQ(caption.lower, std::wstring(128, 'l'));
    EXPECT_EQ(caption.upper, std::wstring(256, 'u'));
    EXPECT_EQ(caption.device, L"Gate");
    EXPECT_EQ(caption.time, L"14:07:09");
}

TEST(CaptureWorkers, ShowTheNewestFirstAndSaveEveryPictureBeforeTheyStop)
{
    constexpr int kCount = 300;
    const test::TempFolder temp;
    const std::string folder = test::LocalPath(temp.Path("new/folder")) + os::kPathSeparator;
    // Declared before the workers, so that it is destroyed after them.
    FakeStrip strip;
    CaptureWorkers workers;
    const auto take = [&](int id) {
        const std::string human = Object(id, {}, {Jpeg(kPicture, std::to_string(id)), Names("a", "b")});
        workers.Take(*Frame({Section(kHumans, {human})}), SmartKind::HumanShape, folder, {});
    };

    take(9999);
    workers.LinkSnapshots(&strip);
    for (int id = 1; id <= 4; ++id)
        take(id);
    // Four pictures for three places: the newest stands first and 1 has been pushed out.
    EXPECT_TRUE(test::WaitFor([&] { return strip.Shows({"4", "3", "2"}); }));

    std::thread flood([&] {
        for (int id = 5; id <= kCount; ++id)
            take(id);
    });
    // The strip is taken away while the other thread may still be taking frames.
    workers.LinkSnapshots(nullptr);
    flood.join();
    // Comes after the join, so that no take is still running. The files are counted right after
    // it, so Stop has to write what is waiting before it returns.
    workers.Stop();
    EXPECT_EQ(temp.Files().size(), size_t(kCount));
    EXPECT_EQ(test::ReadText(temp.Path("new/folder/a_b_20240305T140709045_300.jpg")), "300");
}
