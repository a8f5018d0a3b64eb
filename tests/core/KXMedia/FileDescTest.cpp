#include "KXMedia/KXFileDesc.h"

#include "KXMedia/KXSearchResults.h"
#include "KXMedia/KXTimeRange.h"
#include "kxbase/KXResult.h"
#include "kxbase/KXString.h"

#include <gtest/gtest.h>

namespace {

CKXTime At(int hour, int minute = 0)
{
    return CKXTime::FromFields(2024, 3, 5, hour, minute);
}

CKXFileDesc* AddFile(CKXFileDescList& list, const char* name, CKXTime start, CKXTime end = At(23))
{
    auto* file = new CKXFileDesc;
    file->SetUri(name);
    file->m_start = start;
    file->m_end = end;
    file->m_len = 3'000'000'000;
    EXPECT_EQ(list.Add(file), kOk);
    return file;
}

std::string Names(const CKXFileDescList& list)
{
    std::string names;
    for (const CKXFileDesc* file = list.GetHead(); file; file = list.GetNext(file))
        names += file->m_uri;
    return names;
}

TEST(FileDescList, KeepsTheOrderOfItsMode)
{
    for (const auto& [order, expected] : {std::pair{0, "abcd"}, {1, "bdac"}, {2, "cadb"}, {3, "dcba"}}) {
        CKXFileDescList list(order);
        AddFile(list, "a", At(10));
        AddFile(list, "b", At(9));
        AddFile(list, "c", At(11));
        AddFile(list, "d", At(10));
        EXPECT_EQ(Names(list), expected);
    }
}

TEST(FileDescList, TakesManyAtOnceInTheOrderThatAddingThemInTurnGives)
{
    constexpr int kHours[] = {10, 9, 11, 10, 10, 9};
    for (const auto& [order, expected] : {std::pair{0, "abcdef"}, {1, "fbedac"}, {2, "cadebf"}, {3, "fedcba"}}) {
        CKXFileDescList inTurn(order);
        CKXFileDescList atOnce(order);
        std::vector<std::unique_ptr<CKXFileDesc>> files;
        for (int index = 0; index < int(std::size(kHours)); ++index) {
            const char name[] = {char('a' + index), '\0'};
            AddFile(inTurn, name, At(kHours[index]));
            files.push_back(std::make_unique<CKXFileDesc>());
            files.back()->SetUri(name);
            files.back()->m_start = At(kHours[index]);
            files.back()->m_len = 1;
        }
        atOnce.AddAll(std::move(files));
        EXPECT_EQ(Names(inTurn), expected) << order;
        EXPECT_EQ(Names(atOnce), expected) << order;
        EXPECT_EQ(atOnce.GetTotalLength(), std::size(kHours));

        // Into a list that has files already, as Add.
        std::vector<std::unique_ptr<CKXFileDesc>> more;
        more.push_back(std::make_unique<CKXFileDesc>());
        more.back()->SetUri("g");
        more.back()->m_start = At(10);
        atOnce.AddAll(std::move(more));
        AddFile(inTurn, "g", At(10));
        EXPECT_EQ(Names(atOnce), Names(inTurn)) << order;
    }
}

TEST(FileDescList, SortsAgainOnceTheTimesAreKnownAndACopyKeepsItsOrder)
{
    CKXFileDescList list;
    const CKXTime unknown = CKXTime::FromPacked(0);
    CKXFileDesc* files[] = {AddFile(list, "a", unknown), AddFile(list, "b", unknown), AddFile(list, "c", unknown),
                            AddFile(list, "d", unknown)};
    for (const auto& [file, hour] : {std::pair{files[0], 11}, {files[1], 9}, {files[2], 10}, {files[3], 10}})
        file->m_start = At(hour);

    for (const auto& [order, expected] :
         {std::pair{CKXFileDescList::kAscending, "bcda"}, {CKXFileDescList::kDescending, "acdb"}}) {
        list.SetOrder(order);
        EXPECT_EQ(Names(list), expected);
        CKXFileDescList copy;
        copy.CopyFrom(list);
        EXPECT_EQ(Names(copy), expected);
        copy.Add(std::make_unique<CKXFileDesc>(*files[0]));
        EXPECT_EQ(copy.GetCount(), 5);
    }
    EXPECT_EQ(list.GetNext(files[2]), files[3]);
}

TEST(FileDescList, ADescriptorBelongsToOneListAtATime)
{
    CKXFileDescList list;
    CKXFileDesc* first = AddFile(list, "a", At(1));
    CKXFileDesc* second = AddFile(list, "b", At(2));
    CKXFileDesc* third = AddFile(list, "c", At(3));
    CKXFileDescList copy(CKXFileDescList::kDescending);
    copy.CopyFrom(list);

    EXPECT_EQ(copy.Add(first), kFailed);
    EXPECT_EQ(copy.Remove(first), kFailed);
    EXPECT_FALSE(copy.GetNext(first));
    delete second;
    EXPECT_EQ(list.GetPrev(third), first);
    EXPECT_EQ(list.Remove(first), kOk);
    EXPECT_EQ(copy.Add(first), kOk);

    EXPECT_EQ(Names(list), "c");
    EXPECT_EQ(Names(copy), "abca");
    EXPECT_EQ(list.GetTotalLength(), 9'000'000'000u);
}

TEST(FileDesc, IsLoggedWithoutItsPasswordAndWithWholeNumbers)
{
    CKXFileDesc file;
    file.SetUri("zuta://admin:secret@camera/mode=file");
    file.m_fd = 0x1122334455667788;
    file.m_len = 5'000'000'000;
    testing::internal::CaptureStdout();
    file.Dump();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("camera"), std::string::npos);
    EXPECT_NE(log.find("m_fd = 1122334455667788, m_len = 5000000000"), std::string::npos);
    EXPECT_EQ(log.find("secret"), std::string::npos);
}

TEST(TimeRanges, FilesThatTouchOrOverlapBecomeOneRange)
{
    CKXFileDescList files;
    AddFile(files, "later", At(10, 5), At(10, 6));
    AddFile(files, "first", At(10, 0), At(10, 1));
    AddFile(files, "touches", At(10, 1), At(10, 2));
    AddFile(files, "empty", At(8), At(8));
    CKXTimeRangeList ranges;
    ASSERT_EQ(files.ToTimeRanges(&ranges), kOk);
    CKXString text;
    ranges.Dump(text);
    EXPECT_STREQ(text.CStr(), "tms = 2024/03/05 10:00:00 tme = 2024/03/05 10:06:00\n"
                              "start = 2024/03/05 10:00:00 range = 120000\n"
                              "start = 2024/03/05 10:05:00 range = 60000\n");

    ranges.Add({At(9, 59), 6 * 60'000});
    ASSERT_EQ(ranges.Ranges().size(), 1u);
    EXPECT_EQ(ranges.Start(), At(9, 59));
    EXPECT_EQ(ranges.End(), At(10, 6));
}

// The order in which a list gives back four records, of which the first and third are of the same second.
template <class List, class Record>
std::string Sorted(int mode, uint32_t Record::*time, uint16_t Record::*milliseconds)
{
    List list;
    list.SetSortMode(mode);
    for (const auto& [second, fraction] : {std::pair{2, 500}, {1, 0}, {2, 100}, {3, 0}}) {
        Record record{};
        record.idf = uint16_t(list.GetCount() + 1);
        record.*time = At(10).GetPacked() + uint32_t(second);
        record.*milliseconds = uint16_t(fraction);
        list.Insert(record);
    }
    std::string ids;
    for (const Record& record : list)
        ids += std::to_string(record.idf);
    return ids;
}

TEST(SearchResults, AreSortedByTimeAndPicturesAlsoByMilliseconds)
{
    for (const auto& [mode, files, pictures] :
         {std::tuple{0, "1234", "1234"}, {1, "2134", "2314"}, {2, "4312", "4132"}}) {
        EXPECT_EQ(Sorted<IKXFileAVList>(mode, &KXFILEAVINFO::start, &KXFILEAVINFO::startMs), files);
        EXPECT_EQ(Sorted<IKXFilePICList>(mode, &KXPIC::time, &KXPIC::milliseconds), pictures);
    }
}

} // namespace
