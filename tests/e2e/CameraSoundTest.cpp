#include "e2e/Page.h"
#include "kxbase/KXString.h"
#include "support/AacCamera.h"
#include "support/RigSound.h"

#include <filesystem>

using namespace test;

namespace {

constexpr int kRemoteFolder = 1;
constexpr int kKvr = 0;
// Half a second, at 8000 Hz.
constexpr size_t kPieceSamples = 4000;
// The loudspeaker's first second, while its device opens and its buffers fill, is not compared.
constexpr size_t kStartSamples = 8000;

std::string Hear(double seconds, const std::function<void()>& play)
{
    const Process speaker = RecordLoudspeaker();
    play();
    EXPECT_TRUE(WaitFor([&] { return speaker.Output().size() >= size_t(seconds * 16000); }));
    return speaker.Output();
}

// What comes a second after the sound begins.
std::string_view AfterItsFirstSecond(std::string_view heard)
{
    constexpr int kLoud = 1000;
    for (size_t at = 0; at + sizeof(int16_t) <= heard.size(); at += sizeof(int16_t)) {
        if (std::abs(int16_t(uint8_t(heard[at]) | uint8_t(heard[at + 1]) << 8)) > kLoud)
            return heard.substr(std::min(heard.size(), at + kStartSamples * sizeof(int16_t)));
    }
    return {};
}

// Each half second after the first second matches ffmpeg's decode, as closely as a clean loudspeaker plays it: a gap
// of a few milliseconds inside a half second costs it far more.
testing::AssertionResult MatchesTheCamera(const AacCamera& camera, const std::string& heard)
{
    constexpr double kLeastSnrDb = 46;
    const std::vector<Likeness> pieces = camera.Compare(AfterItsFirstSecond(heard), kPieceSamples);
    std::string figures;
    for (const Likeness& piece : pieces)
        figures += KX_Format(" %.1f dB (%.5f)", piece.snrDb, piece.correlation);
    std::printf("%s:%s\n", camera.Name().c_str(), figures.c_str());
    if (pieces.size() >= 2 && Worst(pieces).snrDb >= kLeastSnrDb)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the half seconds are" << figures;
}

// The camera live while the view records it, then the recording, each heard for that long.
void HearLiveAndRecorded(Page& page, const TempFolder& folder, const AacCamera& camera, double liveSeconds,
                         double recordedSeconds)
{
    page.Call("ICreatePanel", 1, 1, true);
    const std::string live = Hear(liveSeconds, [&] {
        page.Call("IStartView", camera.Url(), 0);
        page.Call("IStartListen", 0);
        page.Call("IDownloadStartLive", 0, camera.Url(), kRemoteFolder, kKvr);
    });
    page.Call("IDownloadStop", 0);
    page.Call("IStopView", 0);
    EXPECT_TRUE(MatchesTheCamera(camera, live));

    std::vector<std::string> files = folder.Files();
    std::erase_if(files, [](const std::string& name) { return !name.ends_with(".kvr"); });
    ASSERT_EQ(files.size(), 1u);
    page.Call("ICreatePanel", 1, 1, false);
    const std::string recorded = Hear(recordedSeconds, [&] {
        page.Call("IPlayFile", 0, "filer://local/type=rec&format=kvr&filename=" + WinePath(folder.Path(files[0])));
        ASSERT_TRUE(page.Becomes("control.IPlaybackGetTime(0) > 0"));
        page.Call("IStartListen", 0);
    });
    page.Call("IStopView", 0);
    EXPECT_TRUE(MatchesTheCamera(camera, recorded));
    std::filesystem::remove(LocalPath(folder.Path(files[0])));
}

} // namespace

TEST(CameraSound, EveryAacFrameReachesTheLoudspeakerLiveAndFromARecording)
{
    const TempFolder folder;
    Page page;
    page.SetPath(WinePath(folder.Path()), kRemoteFolder);
    for (const auto& [rate, channels] :
         {std::pair{8000, 1}, {8000, 2}, {16000, 1}, {16000, 2}, {48000, 1}, {48000, 2}}) {
        const AacCamera camera(rate, channels);
        SCOPED_TRACE(camera.Name());
        HearLiveAndRecorded(page, folder, camera, 4.5, 3.5);
    }
}

// Long enough for a wave-out queue that runs dry now and then, or a recording played at a rate a little off its own,
// to show.
TEST(CameraSound, TenSecondsLiveAndTenFromTheRecordingPlayWithoutAGap)
{
    constexpr double kSeconds = 11.5;
    const TempFolder folder;
    Page page;
    page.SetPath(WinePath(folder.Path()), kRemoteFolder);
    HearLiveAndRecorded(page, folder, AacCamera(48000, 1), kSeconds + 1, kSeconds);
}
