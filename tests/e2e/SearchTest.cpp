// The control has no search of its own: a page is handed what the zuta module's file search finds, here run by the
// test itself against the same device, and plays each result through the control.
#include "KXMedia/KXFileDesc.h"
#include "KXMedia/KXSearch.h"
#include "KXNetSDK/NetSDKModule.h"
#include "e2e/DevicePage.h"
#include "support/Engine.h"

#include <map>
#include <vector>

using namespace test;

namespace {

// Puts recordings on the simulated device, runs a file search against it, and checks both the URLs
// found and the frames that playing them shows. AddVideos fills the device and maps each URL to
// its video; FindFiles pages through a search and gives the URLs in the order found. A test
// compares the two before it hands found URLs to the page. Each video's frames are numbered from
// its own first frame, so the picture on the screen tells which recording plays.
class Search : public DevicePage {
protected:
    struct Video {
        int channel;
        int start;
        int firstFrame;
    };
    static constexpr int kSeconds = 2;

    // The URLs that the device's descriptors give.
    std::map<std::string, Video> AddVideos(const std::vector<Video>& videos)
    {
        std::map<std::string, Video> byUrl;
        for (const Video& video : videos) {
            const std::string url = Add({.channel = video.channel,
                                         .start = kStart.Plus(video.start),
                                         .clip = LoadNumberedClip(kSeconds, video.firstFrame)});
            byUrl[url] = video;
        }
        return byUrl;
    }

    // Takes the results `pageSize` at a time until the search says there are no more.
    std::vector<std::string> FindFiles(int channelMask, int pageSize)
    {
        IKXFSSearchParam conditions;
        conditions.start = CKXTime::FromPacked(kStart.Packed());
        conditions.end = CKXTime::FromPacked(kStart.Plus(3600).Packed());
        // A bit for each channel, counted from 0: 0b101 takes channels 0 and 2 and leaves out
        // channel 1.
        conditions.masks[0].a[0] = uint32_t(channelMask);
        const std::string url = m_device.Url("/");
        const KXPtr<IKXFSSearch> search = KXCore_Create<IKXFSSearch>("IKXFSSearchFileAV", url.c_str());
        EXPECT_EQ(search->Open(url.c_str(), conditions, "", ""), kOk);

        CKXFileDescList found;
        int result = kOk;
        // SearchFile adds to `found` instead of replacing it, so a page's size is the growth since
        // the call before. An OK that brings nothing new counts as a failure.
        for (int before = 0; (result = search->SearchFile(&found, pageSize)) == kOk; before = found.GetCount())
            EXPECT_THAT(found.GetCount() - before, testing::AllOf(testing::Ge(1), testing::Le(pageSize)));
        EXPECT_EQ(result, kNoMoreResults);
        // Asked again after the end, the search must repeat its answer and not start over.
        EXPECT_EQ(search->SearchFile(&found, pageSize), kNoMoreResults);

        std::vector<std::string> urls;
        for (const CKXFileDesc* file : found)
            urls.push_back(file->m_uri);
        return urls;
    }

    Engine m_engine{{{"KXNetSDK", KXNetSDK_GetModuleOps}}};
};

TEST_F(Search, FindsEachRecordingOfTwoChannelsOnceOverShortPagesAndEachPlaysItsOwnFrames)
{
    const std::map<std::string, Video> wanted =
        AddVideos({{0, 0, 100}, {2, 30, 200}, {0, 60, 300}, {2, 90, 400}, {0, 120, 500}});
    // Lies within the searched time but on a channel outside the mask, so finding it would break
    // the match with `wanted`.
    AddVideos({{1, 10, 600}});

    const std::vector<std::string> urls = FindFiles(0b101, 2);
    std::vector<std::string> expected;
    for (const auto& [url, video] : wanted)
        expected.push_back(url);
    ASSERT_THAT(urls, testing::UnorderedElementsAreArray(expected));
    // The extra SearchFile after the end is in this count too, so it must send no query.
    EXPECT_EQ(m_device.Count(kSearch), 4u) << "for each channel a query, and one that finds nothing more";

    m_page.Call("ICreatePanel", 1, 1, false);
    for (const std::string& url : urls) {
        const int first = wanted.at(url).firstFrame;
        // A view of files plays once the page says from when.
        m_page.Call("IStartViewFile", 0, url);
        m_page.Call("IPlaybackSeekTime", 0, PageTime(wanted.at(url).start));
        ASSERT_TRUE(ShowsFrameIn(m_page.Screen(), first, first + kSeconds * kRate - 1)) << url;
    }
}

TEST_F(Search, ADeviceThatPagesNewestFirstInPiecesGivesEveryRecordingOnceInTimeOrder)
{
    m_device.Change([](sim::Options& options) {
        // Two records a page on the device against three a call from the test, so the two kinds of
        // page end at different places.
        options.recordsPerPage = 2;
        options.recordsPerPacket = 1;
        options.newestFirst = true;
    });
    const std::vector<Video> videos = {{0, 0, 100}, {0, 30, 200}, {0, 60, 300}, {0, 90, 400}, {0, 120, 500}};
    const std::map<std::string, Video> wanted = AddVideos(videos);
    std::vector<std::string> inTimeOrder;
    // The map runs in the order of its URLs' text, so the order in time has to come from `videos`,
    // whose starts ascend and differ.
    for (const Video& video : videos) {
        for (const auto& [url, other] : wanted)
            if (other.start == video.start)
                inTimeOrder.push_back(url);
    }
    const std::vector<std::string> urls = FindFiles(0b1, 3);
    ASSERT_EQ(urls, inTimeOrder);

    m_page.Call("ICreatePanel", 1, 1, false);
    const Video& first = wanted.at(urls.front());
    m_page.Call("IStartViewFile", 0, urls.front());
    m_page.Call("IPlaybackSeekTime", 0, PageTime(first.start));
    EXPECT_TRUE(ShowsFrameIn(m_page.Screen(), first.firstFrame, first.firstFrame + kSeconds * kRate - 1));
}

} // namespace
