#include "Fixture.h"
#include "KXMedia/KXFileDesc.h"
#include "KXNetSDK/search/ZUTASearchEvent.h"
#include "kxbase/ByteWriter.h"

#include <algorithm>
#include <set>

using namespace test;

namespace {

class ZutaSearch : public ZutaFixture {
protected:
    ZutaSearch()
    {
        m_files.start = m_events.start = At(0);
        m_files.end = m_events.end = At(36'000);
        m_files.masks[0].a[0] = 0b0001;
        m_events.SetTypes({{1, 0, 0, 0}});
    }

    template <class Search = IKXFSSearch>
    KXPtr<Search> Open(const char* name, const IKXFSSearchParam& conditions, int expected = kOk)
    {
        const std::string url = m_device.Url("/");
        KXPtr<Search> search = KXCore_Create<Search>(name, url.c_str());
        EXPECT_EQ(search->Open(url.c_str(), conditions, "", ""), expected);
        return search;
    }

    // The URLs that a file search finds, in the order found, taking `maximum` at a time.
    std::vector<std::string> FindAll(int maximum)
    {
        const auto search = Open("IKXFSSearchFileAV", m_files);
        CKXFileDescList found;
        while (search->SearchFile(&found, maximum) == kOk) {
        }
        std::vector<std::string> urls;
        for (const CKXFileDesc* file : found)
            urls.push_back(file->m_uri);
        return urls;
    }

    IKXFSSearchParam m_files;
    IFSSearchEvtParam m_events;
};

TEST_F(ZutaSearch, FindsEachRecordingOfTheWantedChannelsOnceAndItsUrlPlays)
{
    std::vector<std::string> expected;
    for (const auto& [channel, count] : {std::pair(0, 165), {1, 3}, {2, 80}}) {
        for (int index = 0; index < count; ++index) {
            // The first one is so long that it belongs to every page.
            const std::string url = AddRecording({.channel = channel,
                                                  .start = kStart.Plus(index * 10),
                                                  .clip = m_clip,
                                                  .seconds = index == 0 && channel == 0 ? 1000 : 1,
                                                  .kind = index % 3});
            if (channel != 1)
                expected.push_back(url);
        }
    }
    m_files.masks[0].b[0] = 0b0100;
    const auto search = Open("IKXFSSearchFileAV", m_files);
    CKXFileDescList found;
    int result = kOk;
    while ((result = search->SearchFile(&found, 50)) == kOk)
        ASSERT_TRUE(found.GetCount() % 50 == 0 || found.GetCount() == int(expected.size()));
    EXPECT_EQ(result, kNoMoreResults);
    EXPECT_EQ(m_device.Count(kSearchCommand), 4u + 2u) << "until a page brings nothing new";

    std::vector<std::string> urls;
    for (const CKXFileDesc* file : found)
        urls.push_back(file->m_uri);
    ASSERT_EQ(urls, expected);
    const CKXFileDesc& last = *found.GetTail();
    EXPECT_EQ(std::tuple(last.m_channel, last.m_start, last.m_end, last.m_flags), std::tuple(2, At(790), At(791), 1u));
    EXPECT_GT(last.m_len, 1024u);

    // Each playback begins with a pause of a second, so one file of each kind stands for all.
    for (const int index : {79, 80, 243}) {
        const CKXFileDesc* file = *std::next(found.begin(), index);
        Tap tap(file->m_uri, "IKXStreamFileR");
        tap.Open();
        tap->Start();
        ASSERT_TRUE(tap.Hears("2111"));
        ASSERT_EQ(tap.Frames().size(), 25u);
        ASSERT_EQ(tap.Frames()[0]->GetTime(), file->m_start);
    }
    EXPECT_EQ(m_device.AcceptedLogins(), 1u);
}

TEST_F(ZutaSearch, FindsEveryRecordingOnceInTimeOrderHoweverTheDevicePagesSplitsAndOrdersItsAnswers)
{
    constexpr int kCount = 300;
    std::vector<std::string> expected;
    for (int index = 0; index < kCount; ++index)
        expected.push_back(AddRecording({.start = kStart.Plus(index * 10), .clip = m_clip, .seconds = 1}));
    struct Case {
        size_t perPage;
        size_t perPacket;
        bool newestFirst;
    };
    for (const Case& test : {Case{40, 0, false}, {80, 20, false}, {80, 0, true}, {30, 7, true}}) {
        m_device.Change([&](sim::Options& options) {
            options.recordsPerPage = test.perPage;
            options.recordsPerPacket = test.perPacket;
            options.newestFirst = test.newestFirst;
        });
        EXPECT_EQ(FindAll(50), expected) << test.perPage << " " << test.perPacket << " " << test.newestFirst;
    }
}

TEST_F(ZutaSearch, FindsEachRecordingOnceAcrossTheHourThatTheClockRepeatsOrSkips)
{
    // A minute each, for six hours around each change of the clock, which is an hour ahead in winter and two in summer.
    const sim::Zone zone{.standardMinutes = 60};
    m_device.Change([&](sim::Options& options) { options.zone = zone; });
    for (const sim::DateTime localStart : {sim::DateTime{2024, 10, 27, 0, 0, 0}, sim::DateTime{2024, 3, 31, 0, 0, 0}}) {
        std::vector<std::string> expected;
        const sim::DateTime first = zone.ToUtc(localStart);
        for (int minute = 0; minute < 6 * 60; ++minute)
            expected.push_back(AddRecording({.start = first.Plus(minute * 60), .clip = m_clip, .seconds = 50}));
        m_files.start = CKXTime::FromPacked(localStart.Packed());
        m_files.end = CKXTime::FromPacked(localStart.Plus(7 * 3600).Packed());
        for (const size_t perPage : {80, 200}) {
            m_device.Change([&](sim::Options& options) { options.recordsPerPage = perPage; });
            EXPECT_EQ(FindAll(0), expected) << localStart.month << " " << perPage;
        }
    }
}

// With pages shorter than an hour, no overlap of an hour fits in a page. A query gives only clock times, and a device
// reads each of the repeated hour as one pass of it: the recordings of the other pass that lie beyond a page from the
// hour's edge can be asked for by no time at all, and the client cannot tell where the hour lies before it has seen
// both passes. What is found is found once and in time order, and every recording before and after that hour always.
TEST_F(ZutaSearch, ShortPagesFindAllButWhatNoClockTimeCanAskForAcrossTheHourThatTheClockRepeatsOrSkips)
{
    // Every 20 s, so that a page of 80 spans less than the hour by which the clock goes back.
    const sim::Zone zone{.standardMinutes = 60};
    m_device.Change([&](sim::Options& options) { options.zone = zone; });
    for (const sim::DateTime localStart : {sim::DateTime{2024, 10, 27, 1, 0, 0}, sim::DateTime{2024, 3, 31, 1, 0, 0}}) {
        m_device.Change([&](sim::Options& options) { options.recordings.clear(); });
        std::vector<std::string> all;
        std::set<std::string> needed;
        const sim::DateTime first = zone.ToUtc(localStart);
        for (int step = 0; step < 3 * 180; ++step) {
            const sim::DateTime start = first.Plus(step * 20);
            all.push_back(AddRecording({.start = start, .clip = m_clip, .seconds = 10}));
            // The clock repeats or skips the hour from 2 o'clock.
            if (zone.ToLocal(start).hour != 2)
                needed.insert(all.back());
        }
        m_files.start = CKXTime::FromPacked(localStart.Packed());
        m_files.end = CKXTime::FromPacked(localStart.Plus(5 * 3600).Packed());
        for (const bool newestFirst : {false, true}) {
            SCOPED_TRACE(testing::Message() << localStart.month << (newestFirst ? " newest first" : " oldest first"));
            m_device.Change([&](sim::Options& options) { options.newestFirst = newestFirst; });
            const std::vector<std::string> found = FindAll(0);
            std::vector<std::string> inOrder;
            std::copy_if(all.begin(), all.end(), std::back_inserter(inOrder), [&](const std::string& url) {
                return std::find(found.begin(), found.end(), url) != found.end();
            });
            EXPECT_EQ(found, inOrder) << "each once, in time order";
            for (const std::string& url : needed)
                EXPECT_NE(std::find(found.begin(), found.end(), url), found.end()) << url;
            std::printf("%d, %s: %zu of %zu found\n", localStart.month, newestFirst ? "newest first" : "oldest first",
                        found.size(), all.size());
        }
    }
}

TEST_F(ZutaSearch, FindsPictures)
{
    AddRecording({.start = kStart, .clip = m_clip});
    AddRecording({.start = kStart.Plus(5), .jpeg = sim::Bytes(2000, 0xAB)});
    m_files.fileType = IKXFSSearchParam::kPictures;
    CKXFileDescList found;
    ASSERT_EQ(Open("IKXFSSearchFileAV", m_files)->SearchFile(&found, 0), kOk);
    ASSERT_EQ(found.GetCount(), 1);
    EXPECT_EQ(found.GetHead()->m_kind, CKXFileDesc::kPicture);
    EXPECT_EQ(found.GetHead()->m_uri, m_device.Url("/mode=file&type=pic&idx=0&filename=" + m_device.Descriptor(1)));
}

TEST_F(ZutaSearch, EndsWhenFullPagesDoNotAdvance)
{
    ByteWriter page;
    for (uint32_t cluster = 0; cluster < 80; ++cluster)
        page.U32(0).U32(At(0).GetPacked()).U32(At(1).GetPacked()).U32(1).U32(cluster).U32(0);
    m_device.Intercept([&](const sim::Request& request) {
        return request.Command() == kSearchCommand ? std::optional(sim::Packet(0xB6, {{8, 1}}, page.View()))
                                                   : std::nullopt;
    });
    CKXFileDescList found;
    EXPECT_EQ(Open("IKXFSSearchFileAV", m_files)->SearchFile(&found, 0), kOk);
    EXPECT_EQ(found.GetCount(), 80);
    m_device.Intercept(nullptr);
}

TEST_F(ZutaSearch, ReportsFailuresAsSuch)
{
    CKXFileDescList found;
    m_files.masks[0].a[0] = 0;
    EXPECT_EQ(Open("IKXFSSearchFileAV", m_files, kBadArgument)->SearchFile(&found, 0), kWrongState);
    m_files.masks[1].b[1] = 1 << 5;
    EXPECT_EQ(m_files.FindChannel(0), 101);
    EXPECT_EQ(Open("IKXFSSearchFileAV", m_files)->SearchFile(&found, 0), kFailed) << "the device has no such channel";

    IKXEventList events;
    const auto eventSearch = Open("IKXFSSearchEvent", m_events);
    EXPECT_EQ(eventSearch->SearchEvent(&events, 0), kFailed);
    EXPECT_EQ(eventSearch->SearchEvent(&events, 0), kNoMoreResults);
    eventSearch->Close();
    m_events.SetTypes({{0, 0, 0, 0}});
    Open("IKXFSSearchEvent", m_events, kBadArgument);

    m_device.Change([](sim::Options& options) { options.refuseLogin = 1; });
    EXPECT_EQ(Open("IKXFSSearchFileAV", m_files)->SearchFile(&found, 0), -30);
    std::swap(m_files.start, m_files.end);
    Open("IKXFSSearchFileAV", m_files, kBadArgument);
}

TEST_F(ZutaSearch, PagesThroughEvents)
{
    constexpr int kCount = 1030;
    const auto search = Open<IZUTASearchEvent>("IKXFSSearchEvent", m_events);
    search->SetQuery([](SdkHandle, const KXEventRequest& request, std::span<uint8_t> buffer, int) {
        ByteWriter page;
        for (int index = 0; index < kCount && page.View().size() < buffer.size(); ++index) {
            if (At(index * 20).GetPacked() >= request.start)
                page.U32(0x04030207).U32(At(index * 20).GetPacked()).U32(At(index * 20 + 12).GetPacked()).Zeros(16);
        }
        std::copy(page.View().begin(), page.View().end(), buffer.begin());
        return int(page.View().size());
    });
    IKXEventList events;
    EXPECT_EQ(search->SearchEvent(&events, 1025), kOk);
    EXPECT_EQ(events.GetCount(), 1025);
    EXPECT_EQ(search->SearchEvent(&events, 0), kOk);
    EXPECT_EQ(search->SearchEvent(&events, 0), kNoMoreResults);
    ASSERT_EQ(events.GetCount(), kCount);
    const KXEVT last = *std::prev(events.end());
    EXPECT_EQ(std::tuple(last.idc, last.event, last.source[1], last.seconds, last.trigger),
              std::tuple(7, 2, 4, 12, At((kCount - 1) * 20).GetPacked()));

    const auto boastful = Open<IZUTASearchEvent>("IKXFSSearchEvent", m_events);
    boastful->SetQuery(
        [](SdkHandle, const KXEventRequest&, std::span<uint8_t> buffer, int) { return int(buffer.size()) + 28; });
    EXPECT_EQ(boastful->SearchEvent(&events, 0), kFailed);
}

} // namespace
