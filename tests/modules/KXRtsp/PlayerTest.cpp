// The engine's players on real RTSP sessions.
#include "KXCodec/CodecModule.h"
#include "KXCore/player/MRVFilePlayerThread.h"
#include "KXCore/player/MRVPlayer.h"
#include "KXMedia/KXFileDesc.h"
#include "KXRecord/RecordModule.h"
#include "KXRtsp/RtspModule.h"
#include "kxbase/KXCallback.h"
#include "support/Clip.h"
#include "support/Engine.h"
#include "support/Folders.h"
#include "support/Packets.h"
#include "support/RtspServer.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

namespace {

using test::RtspServer;

// A view without a window, which counts its decoded pictures.
class View {
public:
    View()
    {
        // Pictures are relayed only to two or more subscribers.
        player.PacketSignal().Connect(this, KXCallback<&View::OnDecoded>);
        player.PacketSignal().Connect(this, KXCallback<&View::Ignore>);
    }

    void Watch(const std::string& url)
    {
        EXPECT_EQ(player.OpenUrl(url.c_str()), kOk);
        EXPECT_EQ(player.Play(), kOk);
    }

    void PlayToTheEnd(const CKXFileDescList& files)
    {
        player.OpenFileList(&files);
        player.Play();
        EXPECT_EQ(player.Seek(nullptr), kOk);
        EXPECT_TRUE(test::WaitFor([&] { return State() == kViewStopped; }));
    }

    int State() const
    {
        int state = 0, unused = 0;
        player.GetState(state, unused, unused, unused);
        return state;
    }

    [[nodiscard]] bool Decodes(int count) const
    {
        return test::WaitFor([&] { return pictures >= count; });
    }

private:
    void OnDecoded(void*, KXEvent code, void*, intptr_t) { pictures += code == KXEvent::FrameDecoded; }
    void Ignore(void*, KXEvent, void*, intptr_t) {}

    IMRVFilePlayerThread m_group{1};

public:
    std::atomic<int> pictures = 0;
    IMRVPlayer player{nullptr, &m_group};
};

class RtspPlayer : public testing::Test {
protected:
    CKXFileDesc& AddFile(const std::string& url)
    {
        m_files.Add(std::make_unique<CKXFileDesc>());
        m_files.GetTail()->m_uri = url;
        return *m_files.GetTail();
    }

    const test::Engine m_engine{
        {{"KXCodec", KXCodec_GetModuleOps}, {"KXRtsp", KXRtsp_GetModuleOps}, {"KXRecord", KXRecord_GetModuleOps}}};
    CKXFileDescList m_files;
};

TEST_F(RtspPlayer, TwoViewsOfOneUrlMakeOneSessionAndTheLastToCloseEndsIt)
{
    const RtspServer server(RtspServer::Loop("/cam", test::TestClip(kCodecH264)));
    View first, second;
    first.Watch(server.Url("/cam"));
    ASSERT_TRUE(first.Decodes(1));
    second.Watch(server.Url("/cam"));
    first.player.Close();

    ASSERT_TRUE(second.Decodes(15));
    EXPECT_EQ(second.State(), kViewPlaying);
    EXPECT_EQ(std::pair(server.SessionsOpened(), server.SessionsClosed()), std::pair(1, 0));
    second.player.Close();
    EXPECT_TRUE(test::WaitFor([&] { return server.SessionsClosed() == 1; }));
}

TEST_F(RtspPlayer, ARecordingOfJpegPicturesPlaysBack)
{
    const RtspServer server(RtspServer::Loop("/cam", test::TestClip(kCodecJpeg, 320, 240, 5)));
    const test::TempFolder folder;
    View live, playback;
    live.player.OpenUrl(server.Url("/cam").c_str());
    const std::string url = "filew://local/type=rec&format=kvr&pathname=" + test::LocalPath(folder.Path());
    ASSERT_EQ(live.player.StartRecord(url.c_str(), nullptr, nullptr), kOk);
    live.player.Play();
    ASSERT_TRUE(live.Decodes(15));
    live.player.Close();

    const CKXFileDesc& file =
        AddFile("filer://local/type=rec&format=kvr&filename=" + test::LocalPath(folder.Path(folder.Files().at(0))));
    KX_DescribeLocalFiles(m_files);
    EXPECT_EQ(std::pair(file.m_width, file.m_height), std::pair(320, 240));
    playback.PlayToTheEnd(m_files);
    EXPECT_TRUE(playback.Decodes(15));
}

TEST_F(RtspPlayer, PlaysAServersRecordingToItsEnd)
{
    for (const int codec : {kCodecH264, kCodecJpeg}) {
        const RtspServer server(RtspServer::Once("/tracks", test::TestClip(codec, 320, 240, 20)));
        m_files.RemoveAll();
        CKXFileDesc& file = AddFile(server.Url("/tracks"));
        file.m_start = file.m_end = test::ClipStart();
        file.m_end.AddMilliseconds(60'000);
        View view;
        view.PlayToTheEnd(m_files);
        EXPECT_TRUE(view.Decodes(20)) << codec;
    }
}

} // namespace
