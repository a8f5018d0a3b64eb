#include "KXCore/download/DownloadApi.h"
#include "KXMedia/KXFileDesc.h"
#include "KXRecord/RecordModule.h"
#include "KXRtsp/RtspModule.h"
#include "support/Clip.h"
#include "support/Engine.h"
#include "support/Packets.h"
#include "support/RtspServer.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

namespace {

class RtspDownload : public testing::Test {
protected:
    // The error and the percentage with which it ends.
    static std::pair<int, int> Fetch(const std::string& url, int seconds, const test::TempFolder& folder)
    {
        constexpr int kEnded = 50;
        CKXFileDescList files;
        files.Add(std::make_unique<CKXFileDesc>());
        CKXFileDesc& file = *files.GetHead();
        file.m_uri = url;
        file.m_start = file.m_end = test::ClipStart();
        file.m_end.AddMilliseconds(uint32_t(seconds) * 1000);

        const std::string localUrl = "filew://local/type=rec&format=avi&pathname=" + test::LocalPath(folder.Path());
        IMRVDownload* download = nullptr;
        EXPECT_EQ(KXCore_DownloadOpenFiles(&download, localUrl.c_str(), &files), kOk);
        KXCore_DownloadStart(download);
        int state = 0, error = 0, percent = 0;
        EXPECT_TRUE(test::WaitFor([&] {
            KXCore_DownloadGetState(download, &state, &error, &percent);
            return state == kEnded;
        }));
        KXCore_DownloadClose(download);
        return {error, percent};
    }

    const std::string m_clip = test::TestClip(kCodecH264, 320, 240, 50);
    const test::RtspServer m_server{test::RtspServer::Once("/tracks", m_clip)};
    const test::Engine m_engine{{{"KXRtsp", KXRtsp_GetModuleOps}, {"KXRecord", KXRecord_GetModuleOps}}};
};

TEST_F(RtspDownload, EndsWithTheRecordingOrAtItsEndTimeAndFfmpegPlaysIt)
{
    const std::vector<std::string> pictures = test::FrameMd5(m_clip);
    for (const auto& [seconds, frames] : {std::pair{60, 50}, {1, 25}}) {
        const test::TempFolder folder;
        EXPECT_EQ(Fetch(m_server.Url("/tracks"), seconds, folder), std::pair(0, 100));
        const std::vector<std::string> stored = test::FrameMd5(folder.Path(folder.Files().at(0)));
        // Whether the frame at the very end time is kept depends on how its time is rounded.
        ASSERT_NEAR(stored.size(), frames, seconds == 1 ? 1 : 0);
        EXPECT_TRUE(std::equal(stored.begin(), stored.end(), pictures.begin()));
    }
}

TEST_F(RtspDownload, ARefusedRecordingEndsWithAnErrorAndLeavesNoFile)
{
    const test::TempFolder folder;
    EXPECT_EQ(Fetch(m_server.Url("/other/tracks"), 60, folder).first, kNetworkError);
    EXPECT_TRUE(folder.Files().empty());
}

} // namespace
