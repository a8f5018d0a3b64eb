/*
 * Drives the control's downloads from a page, with the simulated device or a local RTSP server as
 * the source, and compares the files that land in a temporary folder with what was sent. A stored
 * recording is started, followed through its progress text until that reports state 50, and then
 * read back by frame digests or bytes. A live one is instead watched by its size and stopped, or
 * its host killed, before the file is read. The device's pace, holds and cuts are what give a test
 * time to look at a download that is half done.
 */
#include "e2e/DevicePage.h"
#include "support/HttpServer.h"
#include "support/Packets.h"
#include "support/RtspServer.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <thread>

using namespace test;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;

namespace {

// The fixture gives this number to SetPath and the tests give it to the start calls, so files land
// in m_folder only while both use the same one.
constexpr int kRemoteFolder = 1;
// The format argument of the start calls. RefusesViewsAndDestinationsThatItCannotServe passes 77
// as a number outside these.
constexpr int kKvr = 0;
constexpr int kAvi = 1;
constexpr int kJpg = 3;

using Digests = std::vector<std::string>;

// A device page with a folder of its own for the downloads. As a member of the derived class,
// m_folder is destroyed before the base's m_page and m_device.
class Download : public DevicePage {
protected:
    // The base's m_page and this class's m_folder are built before this body runs, so the path is
    // set before a test starts its first download.
    Download() { m_page.SetPath(WinePath(m_folder.Path()), kRemoteFolder); }

    // Waits for the end, and gives the last progress text.
    std::string Finish(const std::string& call = "control.IDownloadGetProgress(-1)")
    {
        // An index of 0 means that the text begins with state 50. If that never comes, the
        // expectation fails but the text is still returned, so the caller's matcher shows how far
        // the download got.
        EXPECT_TRUE(m_page.Becomes(call + ".indexOf('state:50,')", "0"));
        return m_page.Eval(call);
    }

    // Gives the whole number behind a field's colon: in "state:18,error:-34,progress:7," the field
    // "progress" is found at 19, so reading starts at 28 and gives 7. Ask only while the download
    // has a progress text, since substr throws on the empty one.
    int Progress(const std::string& field, int view = -1)
    {
        const std::string text = m_page.Call("IDownloadGetProgress", view);
        return std::stoi(text.substr(text.find(field + ":") + field.size() + 1));
    }

    // The ending must match to the last character, so ".avi" leaves out an unfinished ".avi.part",
    // which has to be asked for by that name.
    std::vector<std::string> Files(const std::string& extension) const
    {
        std::vector<std::string> files = m_folder.Files();
        std::erase_if(files, [&](const std::string& name) { return !name.ends_with(extension); });
        return files;
    }

    // The digests of the clip's first seconds: 3 gives 3 * 25 = 75 of them. The clip lasts
    // kClipSeconds, so more than 40 would run past the end.
    Digests Source(int seconds) const { return {m_source.begin(), m_source.begin() + seconds * kRate}; }

    // One digest for each frame of the clip, in order. It is made from the base's m_clipPath,
    // which is already set when this member is initialised.
    const Digests m_source = FrameMd5(m_clipPath);
    TempFolder m_folder;
};

TEST_F(Download, FilesHoldTheDevicesFramesAndACutMergesThem)
{
    // The later recording is listed first: 60 seconds after kStart is 10:01:00 to 10:01:02, and 0
    // is 10:00:00 to 10:00:03. The merged file below must still hold them in the order of their
    // times.
    const std::string list = AddVideo(60, 2) + "," + AddVideo(0, 3, 0, 1);
    m_page.Call("IDownloadStartFile", 0, list, kRemoteFolder, kAvi);
    EXPECT_THAT(Finish(), StartsWith("state:50,error:0,progress:100,"));
    // A file download reports under -1 and not under the 0 that it was started with.
    EXPECT_EQ(m_page.Call("IDownloadGetProgress", 0), "");
    const std::vector<std::string> files = Files(".avi");
    ASSERT_THAT(files, ElementsAre("video/127.0.0.1/127.0.0.1_01_20240305T100000Z20240305T100003Z.avi",
                                   "video/127.0.0.1/127.0.0.1_01_20240305T100100Z20240305T100102Z.avi"));
    EXPECT_EQ(FrameMd5(m_folder.Path(files[0])), Source(3));
    EXPECT_EQ(FrameMd5(m_folder.Path(files[1])), Source(2));
    m_page.Call("IDownloadClose");
    EXPECT_EQ(m_page.Call("IDownloadGetProgress", -1), "");

    // Removes the two separate files, so that the single ".avi" found below can only be the merged
    // one.
    std::filesystem::remove_all(m_folder.Path("video"));
    m_page.Call("IDownloadStartCutEx", 5, list, kRemoteFolder, kAvi, "a", "b", "c");
    EXPECT_THAT(Finish("control.IDownloadCutGetProgress(5)"), StartsWith("state:50,error:0,progress:100,"));
    ASSERT_EQ(Files(".avi").size(), 1u);
    Digests both = Source(3);
    // Each recording begins with frame 0, so the merged file is 75 digests followed by the first
    // 50 again, not by frames 75 to 124.
    both.insert(both.end(), m_source.begin(), m_source.begin() + 2 * kRate);
    EXPECT_EQ(FrameMd5(m_folder.Path(Files(".avi")[0])), both);

    // Stopping -1 also reaches cut 5. A stopped cut reads back as zeros, where a closed file
    // download gives the empty text.
    m_page.Call("IDownloadStopCut", -1);
    EXPECT_EQ(m_page.Call("IDownloadCutGetProgress", 5), "state:0,error:0,progress:0,size:0");
    EXPECT_TRUE(WaitFor([this] { return m_device.OpenConnections() == 0; }));
}

// A download writes under its unfinished name, and the whole file takes a free name beside a file of the user's.
TEST_F(Download, AFileOfTheUsersUnderItsNameStaysAndTheDownloadTakesAFreeOne)
{
    const std::string name = "video/127.0.0.1/127.0.0.1_01_20240305T100000Z20240305T100003Z.avi";
    const std::string freeName = "video/127.0.0.1/127.0.0.1_01_20240305T100000Z20240305T100003Z_2.avi";
    std::filesystem::create_directories(m_folder.Path("video/127.0.0.1"));
    WriteText(m_folder.Path(name), "the user's");
    m_page.Call("IDownloadStartFile", 0, AddVideo(0, 3, 0, 1), kRemoteFolder, kAvi);
    EXPECT_THAT(Finish(), StartsWith("state:50,error:0,progress:100,"));
    EXPECT_EQ(ReadText(m_folder.Path(name)), "the user's");
    // The exact list shows that the download added one file beside the user's and left no third.
    EXPECT_THAT(Files(".avi"), ElementsAre(name, freeName));
    EXPECT_EQ(FrameMd5(m_folder.Path(freeName)), Source(3));
}

TEST_F(Download, ProgressIsTrueAndACutDownloadGoesOnWithEachFrameOnce)
{
    // At full speed the download could end before the test has looked at it; at the recording's
    // own pace its 40 seconds leave time to hold and cut it.
    m_device.Change([](sim::Options& options) { options.playbackPace = sim::Pace::RealTime; });
    const sim::Recording recording{.start = kStart, .clip = m_clip};
    m_page.Call("IDownloadStartFile", -1, Add(recording), kRemoteFolder, kAvi);
    ASSERT_TRUE(WaitFor([this] { return Progress("progress") >= 5; }));
    EXPECT_GT(m_page.CallInt("IDownloadGetBitrate", -1), 0);
    m_device.HoldMedia(true);
    // The share of the recording in percent, as 100 * bytes / (1024 * kilobytes). For 51,200 bytes
    // of a recording of 500 kilobytes, 51,200 / 10.24 / 500 is 10.
    const auto percentOf = [&](int bytes) { return bytes / 10.24 / recording.Kilobytes(); };
    // The two fields come from two separate calls, so they fit together for certain only once the
    // held media has stopped them. The margin of 1.5 also covers a percentage given as a whole
    // number.
    EXPECT_TRUE(WaitFor([&] { return std::abs(Progress("progress") - percentOf(Progress("size"))) < 1.5; }));
    EXPECT_EQ(Progress("state"), 18);

    // The rest comes at once.
    m_device.Change([](sim::Options& options) { options.playbackPace = sim::Pace::FullSpeed; });
    // The cut comes while the media is still held. In the other order the rest could arrive at
    // full speed before the cut, and nothing would have to be resumed.
    m_device.CutLinks(sim::Role::Service);
    m_device.HoldMedia(false);
    EXPECT_THAT(Finish(), StartsWith("state:50,error:0,"));
    ASSERT_EQ(Files(".avi").size(), 1u);
    // Equal lists mean that no frame is missing at the join and that none was fetched twice.
    EXPECT_EQ(FrameMd5(m_folder.Path(Files(".avi")[0])), m_source);
}

TEST_F(Download, TellsThatItWaitsForItsDeviceAndSetsAsideWhatARefusedLoginLeaves)
{
    m_device.Change([](sim::Options& options) { options.playbackPace = sim::Pace::RealTime; });
    m_page.Call("IDownloadStartFile", -1, Add({.start = kStart, .clip = m_clip}), kRemoteFolder, kAvi);
    ASSERT_TRUE(WaitFor([this] { return Progress("progress") >= 5; }));
    m_device.Stop();
    // The state stays at 18 while the device is away; the error -34 is what tells the page of the
    // wait.
    EXPECT_TRUE(m_page.Becomes("control.IDownloadGetProgress(-1).indexOf('state:18,error:-34,')", "0"));

    // Set before the device starts again, so that the first new login already meets the refusal.
    m_device.Change([](sim::Options& options) { options.refuseLogin = 1; });
    m_device.Start();
    // State 50 says that the download has ended, not that it went well. The error field tells the
    // two apart.
    EXPECT_THAT(Finish(), StartsWith("state:50,error:-30,"));
    EXPECT_THAT(Files(".avi"), IsEmpty()) << "nothing under its own name";
    EXPECT_EQ(Files(".avi.part").size(), 1u);
}

TEST_F(Download, ALiveDownloadSharesTheViewsStreamAndBringsThePlayer)
{
    const TempFolder site;
    WriteText(site.Path("player"), "stands in for a program");
    const HttpServer server(site.Path());
    m_page.Call("ICreatePanel", 1, 1, true);
    m_page.Call("IStartView", LiveUrl(2), 0);
    ASSERT_TRUE(ShowsFrameIn(m_page.Screen(), 0, 999));

    // With a path instead of a URL as the player's source, no ".exe" may appear beside the
    // recording. The same file offered through the server is fetched further down.
    m_page.Call("ISetSavePlayer", true, WinePath(site.Path("player")));
    m_page.Call("IDownloadStartLive", 1, LiveUrl(2), kRemoteFolder, kKvr);
    m_page.Call("IDownloadStop", 1);
    EXPECT_THAT(Files(".exe"), IsEmpty());

    const Area view = m_page.Screen();
    // The record mark is found by its colour. Looking only at the top quarter keeps away from the
    // clip's red stripe, which lies below the bars, and more than 20 pixels are asked for so that
    // a few stray ones do not count.
    const auto showsRec = [&](const Picture& screen) {
        return screen.Count({255, 66, 20}, {view.x, view.y, view.width, view.height / 4}) > 20;
    };
    m_page.Call("IEnableDrawRecordTime", 1);
    m_page.Call("ISetSavePlayer", true, server.Url("/player"));
    m_page.Call("IDownloadStartLive", 0, LiveUrl(2), kRemoteFolder, kAvi);
    // The file must grow long enough for the comparison at the end, which needs more than 25
    // frames.
    ASSERT_TRUE(WaitFor([this] { return Progress("size", 0) > 80'000; }));
    // It follows once the first frames are written.
    EXPECT_TRUE(WaitFor([this] { return Exists(m_folder.Path("127.0.0.1/TalmoraPlayer.exe")); }));
    EXPECT_EQ(ReadText(m_folder.Path("127.0.0.1/TalmoraPlayer.exe")), "stands in for a program");
    EXPECT_TRUE(ScreenShows(showsRec));
    m_page.Call("IDownloadStop", 0);
    EXPECT_TRUE(ScreenShows(std::not_fn(showsRec)));
    EXPECT_EQ(m_page.Call("IDownloadGetProgress", 0), "");
    // One login and one media request for the view and both recordings: neither download opened a
    // stream of its own.
    EXPECT_EQ(m_device.AcceptedLogins(), 1u);
    EXPECT_EQ(m_device.Count(kMedia), 1u);

    // LiveUrl(2) asks for idc 2 and ids 1, which the name gives as 02 and 01. What follows depends
    // on the moment of the recording, so it is not compared.
    ASSERT_THAT(Files(".avi"), ElementsAre(StartsWith("127.0.0.1/127.0.0.1_02_01_")));
    const Digests recorded = FrameMd5(m_folder.Path(Files(".avi")[0]));
    ASSERT_GT(recorded.size(), size_t(kRate));
    // The live clip repeats.
    Digests twice = m_source;
    twice.insert(twice.end(), m_source.begin(), m_source.end());
    // A recording may start at any frame and run over the clip's end, for instance from 990
    // through 999 and on from 0 to 14. In the doubled list such a run is unbroken, so the last 25
    // digests must be found there side by side.
    EXPECT_NE(std::search(twice.begin(), twice.end(), recorded.end() - kRate, recorded.end()), twice.end());
}

TEST_F(Download, FetchesStoredPictures)
{
    const std::string jpeg = ReadText(Clip("-f lavfi -i testsrc2=s=160x120 -frames:v 1", "jpg"));
    const std::string url = Add({.start = kStart, .jpeg = sim::ToBytes(jpeg)});
    m_page.Call("IDownloadStartFile", 0, url, kRemoteFolder, kJpg);
    EXPECT_THAT(Finish(), StartsWith("state:50,error:0,progress:100,"));
    ASSERT_THAT(m_folder.Files(), ElementsAre("picture/127.0.0.1/127.0.0.1_01_20240305T100000Z_7.jpg"));
    // Equal bytes show that the picture was stored as it came and not encoded again.
    EXPECT_EQ(ReadText(m_folder.Path(m_folder.Files()[0])), jpeg);

    // The preview writes beside a picture of the user's that has its name, and shows the one that it fetched.
    const std::string viewer = InstallPictureViewer();
    // The preview does not use m_folder: it writes to the path that the control gives for -1, in a
    // folder named after the device's address.
    const std::string temp = NativePath(m_page.Call("IGetPath", -1) + "127.0.0.1");
    const std::string name = "127.0.0.1_01_20240305T100000Z_7";
    std::filesystem::create_directories(temp);
    WriteText(temp + "/" + name + ".jpg", "the user's");
    m_page.Call("IDownloadPicturePreview", url);
    EXPECT_TRUE(WaitFor([&] { return ReadText(temp + "/" + name + "_2.jpg") == jpeg; }));
    EXPECT_EQ(ReadText(temp + "/" + name + ".jpg"), "the user's");
    // In the name ending in "_7_2.jpg" the "_7" is not followed directly by ".jpg", so this search
    // and the one below cannot match the same entry.
    EXPECT_TRUE(WaitFor([&] { return RunningPrograms(viewer).find(name + "_2.jpg|") != std::string::npos; }))
        << RunningPrograms(viewer);
    EXPECT_EQ(RunningPrograms(viewer).find(name + ".jpg|"), std::string::npos);
}

// Only a file that was made counts as the site's: a download that could not make its file leaves no record by which
// the page could later read or replace whatever comes to have that name.
TEST_F(Download, AFileThatCouldNotBeMadeIsNotRecordedAsTheSites)
{
    WriteText(m_folder.Path("picture"), "a file of the user's where the folder would be");
    const std::string jpeg = ReadText(Clip("-f lavfi -i testsrc2=s=160x120 -frames:v 1", "jpg"));
    m_page.Call("IDownloadStartFile", 0, Add({.start = kStart, .jpeg = sim::ToBytes(jpeg)}), kRemoteFolder, kJpg);
    // Finish still waits for state 50; any error but 0 will do.
    EXPECT_THAT(Finish(), testing::Not(StartsWith("state:50,error:0,")));
    // The control's record of files that sites have written lies in the application data folder,
    // outside m_folder. The text is printed on failure because the search only tells that the path
    // is in it.
    const std::string written =
        ReadText(NativePath(m_page.AppDataFolder() + R"(LocalLow\Talmora\Sites\local\Written.lst)"));
    EXPECT_EQ(written.find(WinePath(m_folder.Path("picture"))), std::string::npos) << written;
    EXPECT_EQ(ReadText(m_folder.Path("picture")), "a file of the user's where the folder would be");
}

TEST_F(Download, ALiveStreamOfSoundAloneIsRecordedIntoKvrAndRefusedByAvi)
{
    const TempFolder served;
    const std::string sound = Payloads(TonePackets(kCodecG711A, 8));
    WriteText(served.Path("sound"), sound);
    const RtspServer server("/sound 'audio=filesrc location=" + served.Path("sound") +
                            " ! rawaudioparse format=alaw sample-rate=8000 num-channels=1 ! rtppcmapay'");

    m_page.Call("IDownloadStartLive", 0, server.Url("/sound"), kRemoteFolder, kKvr);
    // The size includes the header of each frame. Two seconds of this sound are 16,000 bytes, at
    // 8000 samples of one byte each a second, so waiting for twice that leaves ample room for the
    // headers.
    ASSERT_TRUE(WaitFor([this] { return Progress("size", 0) > 32'000; }));
    m_page.Call("IDownloadStop", 0);
    ASSERT_EQ(Files(".kvr").size(), 1u);
    // The file holds the frames as they came, each behind its header.
    const std::string recorded = ReadText(m_folder.Path(Files(".kvr")[0]));
    std::string payloads;
    // A header takes 20 bytes: 4 for the start, 4 for the length, 6 skipped, 1 for the codec and 5
    // skipped. Start and codec are checked before the length is used, and a frame that is cut
    // short fails at Ok() instead of being taken for sound.
    for (ByteReader frames(recorded.data(), recorded.size()); !frames.AtEnd();) {
        const uint32_t start = frames.U32BE();
        const uint32_t length = frames.U32();
        frames.Bytes(6);
        const int codec = frames.U8();
        frames.Bytes(5);
        ASSERT_EQ(start, 0x000001E0u + kFrameAudio);
        ASSERT_EQ(codec, kCodecG711A);
        payloads += AsText(frames.Bytes(length));
        ASSERT_TRUE(frames.Ok());
    }
    EXPECT_GE(payloads.size(), 16'000u);
    // The recording was stopped at an arbitrary moment, so it is compared as a beginning of the
    // sound. That still demands the first byte, the right order and no gap.
    EXPECT_TRUE(sound.starts_with(payloads));

    m_page.Call("IDownloadStartLive", 1, server.Url("/sound"), kRemoteFolder, kAvi);
    // A live download reports under its own view number, here 1. The refusal shows as an end with
    // error -10, not as a failed call.
    EXPECT_THAT(Finish("control.IDownloadGetProgress(1)"), StartsWith("state:50,error:-10,"));
}

// The recording host is killed; the file is all that its writer had written.
TEST_F(Download, AnAviWhoseHostWasKilledPlaysUpToTheKill)
{
    using namespace std::chrono;
    constexpr auto kRecorded = seconds(5);
    // Two seconds of pictures, 50, may be missing after a kill, so of the 125 recorded in five
    // seconds at least 75 must be there.
    constexpr int kLost = 2 * kRate;
    const std::string sound =
        "audio='audiotestsrc is-live=true ! audio/x-raw,rate=8000,channels=1 ! alawenc ! rtppcmapay'";
    const struct {
        const char* name;
        std::string encoder;
        const char* extension;
    } cases[] = {{"h264", "libx264 -g 25 -bf 0", "h264"}, {"hevc", "libx265 -x265-params keyint=25:bframes=0", "hevc"}};
    m_page.Call("ICreatePanel", 1, 1, false);
    for (const auto& [name, encoder, extension] : cases) {
        SCOPED_TRACE(name);
        const TempFolder folder;
        const std::string clip = Clip("-f lavfi -i testsrc2=s=320x240:r=25 -frames:v 500 -c:v " + encoder, extension);
        const RtspServer server(RtspServer::Loop("/cam", clip) + sound);
        {
            // The recording runs in a second page, so that its host can be killed while m_page
            // lives on to open the file. The fixture set the folder for m_page alone, so this page
            // needs its own SetPath.
            Page recording;
            recording.SetPath(WinePath(folder.Path()), kRemoteFolder);
            recording.Call("IDownloadStartLive", 0, server.Url("/cam"), kRemoteFolder, kAvi);
            // The five seconds are counted from the first byte written, so that a slow start of
            // the server does not shorten the recording.
            ASSERT_TRUE(WaitFor([&] {
                const std::string progress = recording.Call("IDownloadGetProgress", 0);
                return std::stoi(progress.substr(progress.find("size:") + 5)) > 0;
            }));
            std::this_thread::sleep_for(kRecorded);
            recording.Kill();
        }
        std::vector<std::string> files = folder.Files();
        std::erase_if(files, [](const std::string& file) { return !file.ends_with(".avi"); });
        ASSERT_EQ(files.size(), 1u);
        const std::string path = folder.Path(files[0]);

        EXPECT_EQ(Probe(path, "format=format_name"), "avi");
        EXPECT_EQ(Probe(path, "stream=codec_name"), name + std::string("\npcm_s16le"));
        // With -count_frames ffprobe reads the stream to its end and counts what it decodes, so
        // the number does not depend on what the file's header claims.
        const int pictures = std::stoi(test::Run("ffprobe -v error -count_frames -select_streams v -of csv=p=0 "
                                                 "-show_entries stream=nb_read_frames " +
                                                 Quote(path)));
        EXPECT_GE(pictures, int(kRecorded / seconds(1)) * kRate - kLost);
        // The sound is 8000 samples of 2 bytes a second, so this asks for more than one second of
        // it.
        EXPECT_GT(test::Run("ffmpeg -v error -i " + Quote(path) + " -vn -f s16le -").size(), 16'000u);

        // It was the site's from its first byte.
        EXPECT_EQ(m_page.CallInt("IGetFileSize", WinePath(path)), int(std::filesystem::file_size(path)));
        m_page.Choose(WinePath(path));
        m_page.Call("IPlayFile", 0, "filer://local/type=rec&format=avi&filename=" + WinePath(path));
        // The AVI is given a span that begins on 2000-1-1 at 0:00:00. The number behind the last
        // dash is therefore its length in seconds, and 5 - 2 = 3 is the least allowed.
        const std::string times = m_page.Call("IGetFileTime", 0);
        ASSERT_THAT(times, StartsWith("2000-1-1-0-0-0,2000-1-1-0-0-")) << times;
        EXPECT_GE(std::stoi(times.substr(times.rfind('-') + 1)), int(kRecorded / seconds(1)) - kLost / kRate);
        // JavaScript counts months from 0, so this is the first of January in local time, turned
        // from milliseconds into seconds.
        const std::string start = "(new Date(2000, 0, 1).getTime() / 1000)";
        m_page.Eval("control.IPlaybackSeekTime(0, " + start + " + 2)");
        // Accepts 1 to 4 seconds after the start, around the 2 that were sought. A playback that
        // ignored the seek and stands at 0 fails.
        EXPECT_TRUE(m_page.Becomes("Math.abs(control.IPlaybackGetTime(0) - " + start + " - 2.5) <= 1.5"));
        m_page.Call("IStopView", 0);
    }
}

// The chunks of an AVI's video stream in their order: each picture's bytes, and nothing for the slot of a missing one.
std::vector<std::string> AviVideoChunks(const std::string& file)
{
    constexpr size_t kFirstChunk = 2048;
    constexpr size_t kChunkHeaderSize = 8;
    std::vector<std::string> chunks;
    // Stops when no whole chunk header is left, so the four code bytes and four size bytes can be
    // read without a check of their own.
    for (size_t at = kFirstChunk; at + kChunkHeaderSize <= file.size();) {
        const std::string code = file.substr(at, 4);
        // The size is stored with its lowest byte first: 10 27 00 00 in hexadecimal is 0x2710, or
        // 10,000.
        const auto byte = [&](size_t n) { return uint32_t(uint8_t(file[at + 4 + n])) << (8 * n); };
        const size_t size = byte(0) | byte(1) | byte(2) | byte(3);
        // Anything but a picture or sound chunk ends the walk, since the streams' data is over
        // there.
        if (code != "00dc" && code != "01wb")
            break;
        if (code == "00dc")
            chunks.push_back(file.substr(at + kChunkHeaderSize, size));
        at += kChunkHeaderSize + size;
    }
    return chunks;
}

// Gives the time of the first match, or nothing if there is none. With reverse iterators the same
// search gives the last match.
template <typename Iterator, typename Test>
std::optional<int64_t> FirstTime(Iterator begin, Iterator end, Test test)
{
    const Iterator found = std::find_if(begin, end, test);
    return found != end ? std::optional(found->ms) : std::nullopt;
}

// Both downloads take their frames from one source, so a ".kvr" that begins before the AVI and ends after it holds the
// times of the AVI's first and last pictures. They are found by their bytes, not counted: a live frame's time follows
// the wall clock at each key frame, so on a busy machine a second's pictures may span more or less than a second, and
// a download that falls behind leaves frames out.
TEST_F(Download, AnAviRecordedAcrossAnOutageLastsAsLongAsItsFramesWithItsSoundBesideThem)
{
    using namespace std::chrono;
    constexpr double kFrameSeconds = 1.0 / kRate;
    constexpr double kSoundBytesPerSecond = 16'000;
    const std::string clip = Clip("-f lavfi -i testsrc2=s=320x240:r=25 -frames:v 500 -c:v libx264 -g 25 -bf 0", "h264");
    RtspServer server(RtspServer::Loop("/cam", clip) +
                      "audio='audiotestsrc is-live=true ! audio/x-raw,rate=8000,channels=1 ! alawenc ! rtppcmapay'");
    // Takes both sizes at the moment of the call and waits until both files have grown beyond
    // them. After the restart this proves that each download receives frames again, not only that
    // it once did.
    const auto grows = [&] {
        const int avi = Progress("size", 0);
        const int kvr = Progress("size", 1);
        return WaitFor([&] { return Progress("size", 0) > avi && Progress("size", 1) > kvr; });
    };
    // The ".kvr" is started first and has data before the AVI begins, and it is stopped last, so
    // that it spans the AVI at both ends.
    m_page.Call("IDownloadStartLive", 1, server.Url("/cam"), kRemoteFolder, kKvr);
    ASSERT_TRUE(WaitFor([&] { return Progress("size", 1) > 0; }));
    m_page.Call("IDownloadStartLive", 0, server.Url("/cam"), kRemoteFolder, kAvi);
    ASSERT_TRUE(grows());
    std::this_thread::sleep_for(seconds(4));
    server.Kill();
    std::this_thread::sleep_for(seconds(10));
    server.Restart();
    ASSERT_TRUE(grows());
    std::this_thread::sleep_for(seconds(4));
    m_page.Call("IDownloadStop", 0);
    m_page.Call("IDownloadStop", 1);
    ASSERT_EQ(Files(".avi").size(), 1u);
    ASSERT_EQ(Files(".kvr").size(), 1u);

    struct Picture {
        std::string bytes;
        int64_t ms;
    };
    std::vector<Picture> kvr;
    const std::string frames = ReadText(m_folder.Path(Files(".kvr")[0]));
    for (ByteSpan rest = AsBytes(frames); !rest.empty();) {
        const KXPtr<CPacket> frame = CPacket::FromFrame(rest);
        ASSERT_TRUE(frame);
        if (frame->IsVideoFrame())
            kvr.push_back({std::string(reinterpret_cast<const char*>(frame->GetPayload()), frame->GetPayloadLength()),
                           frame->GetTime().ToCalendarMs()});
        // The min keeps a last frame that is shorter than its header says from asking subspan for
        // more than there is; the loop then simply ends.
        rest = rest.subspan(std::min<size_t>(rest.size(), kFrameHeaderSize + frame->GetPayloadLength()));
    }
    const std::string avi = m_folder.Path(Files(".avi")[0]);
    const std::vector<std::string> chunks = AviVideoChunks(ReadText(avi));
    ASSERT_GT(chunks.size(), 2u);
    // The AVI's own time of its first or last chunk, from the nearest of its pictures that the ".kvr" holds: the first
    // picture of those bytes there, or the last. The clip repeats its pictures only after far longer than the two
    // downloads' starts, or their ends, lie apart.
    const auto timeOfEnd = [&](bool first) -> std::optional<double> {
        // Walks inwards from one end over at most 25 slots. If the fourth picture is the first one
        // found, n is 3 and the AVI began 3 * 0.04 = 0.12 seconds before that picture's time; at
        // the other end the same is added. An empty slot is passed over but still counts, because
        // it takes up a frame's time.
        for (int n = 0; n < kRate && n < int(chunks.size()); ++n) {
            const size_t at = first ? n : chunks.size() - 1 - n;
            const auto same = [&](const Picture& picture) { return picture.bytes == chunks[at]; };
            const std::optional<int64_t> ms =
                first ? FirstTime(kvr.begin(), kvr.end(), same) : FirstTime(kvr.rbegin(), kvr.rend(), same);
            if (!chunks[at].empty() && ms)
                return *ms / 1000.0 + (first ? -n : n) * kFrameSeconds;
        }
        return std::nullopt;
    };
    const std::optional<double> first = timeOfEnd(true);
    const std::optional<double> last = timeOfEnd(false);
    ASSERT_TRUE(first && last) << "the .kvr lacks the pictures at the AVI's ends";
    // The last picture also lasts for a frame: pictures at 0 and 0.04 seconds make 0.08 seconds of
    // video.
    const double ownRecorded = *last - *first + kFrameSeconds;
    const double video = std::stod(Probe(avi, "stream=duration -select_streams v"));
    EXPECT_NEAR(video, ownRecorded, kFrameSeconds)
        << std::ranges::count_if(chunks, [](const std::string& chunk) { return !chunk.empty(); })
        << " pictures in the AVI, " << kvr.size() << " in the .kvr";
    const size_t sound = test::Run("ffmpeg -v error -i " + Quote(avi) + " -vn -f s16le -").size();
    // Sound that stopped growing during the outage would fall about ten seconds short of the
    // video, far beyond this half second.
    EXPECT_NEAR(sound / kSoundBytesPerSecond, video, 0.5);
}

TEST_F(Download, RefusesViewsAndDestinationsThatItCannotServe)
{
    const std::string url = AddVideo(0, 1);
    for (const int view : {-1, 128, 1'000'000}) {
        m_page.Call("IDownloadStartLive", view, LiveUrl(), kRemoteFolder, kKvr);
        m_page.Call("IDownloadStartCut", view, url, kRemoteFolder, kKvr);
        m_page.Call("IDownloadStop", view);
        // Under -1 a running file download would report, but none has been started here, so the
        // empty text is right for each of the three numbers.
        EXPECT_EQ(m_page.Call("IDownloadGetProgress", view), "");
        EXPECT_EQ(m_page.ResultOf("IDownloadCutGetProgress", view), kSFalse);
    }

    const std::string target = "://local/type=rec&format=kvr&pathname=" + WinePath(m_folder.Path()) + "&filename=";
    // Each destination has one thing wrong: an extension that is no recording's, a second stream
    // name behind a colon, the scheme used for reading, or no text at all.
    for (const std::string& destination :
         {"filew" + target + "a.exe", "filew" + target + "a.kvr:hidden", "filer" + target + "a.kvr", std::string()})
        EXPECT_EQ(m_page.ResultOf("IDownLoadFile", url, destination, "", "", ""), kSFalse) << destination;
    EXPECT_EQ(m_page.ResultOf("IDownLoadFile", "", "filew" + target + "a.kvr", "", "", ""), kSFalse);
    // The refusals came before the device was contacted.
    EXPECT_THAT(m_device.Connections(), IsEmpty());

    // An unknown format is not refused by the call itself. The download starts, ends with error -9
    // and leaves no file.
    m_page.Call("IDownloadStartFile", 0, url, kRemoteFolder, 77);
    EXPECT_THAT(Finish(), StartsWith("state:50,error:-9,"));
    EXPECT_THAT(m_folder.Files(), IsEmpty());

    // The same target with nothing wrong in it is accepted, which shows that the refusals above
    // were not caused by the folder or the URL.
    EXPECT_EQ(m_page.ResultOf("IDownLoadFile", url, "filew" + target + "a.kvr", "", "", ""), kSOk);
    EXPECT_THAT(Finish(), StartsWith("state:50,error:0,"));
    EXPECT_THAT(m_folder.Files(), ElementsAre("a.kvr"));
}

} // namespace
