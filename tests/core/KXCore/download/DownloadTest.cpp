/*
 * Runs whole downloads against the cameras of a Stage and checks the files they leave in a
 * temporary folder. A test opens and starts a download, waits until the engine has made a camera
 * and asked it for data, and then sends numbered packets and events as the device would. Packets
 * are written on other threads, so the tests poll the progress before they look at a file. File
 * contents are compared byte for byte with the packets that should be in them. The later tests
 * call back into the download from its own events, where the order of threads and locks matters.
 */
#include "KXCore/download/DownloadApi.h"
#include "KXCore/download/FileDownload.h"
#include "KXCore/download/MRVDownload.h"
#include "KXMedia/KXFileDesc.h"
#include "KXMedia/KXMsg.h"
#include "core/KXCore/Fakes.h"
#include "kxbase/KXThread.h"
#include "kxbase/KXWriteGate.h"
#include "support/Clip.h"
#include "support/Crowd.h"
#include "support/Folders.h"
#include "support/FreeSpace.h"
#include "support/Wait.h"

#include <filesystem>
#include <gmock/gmock.h>

namespace {

using test::ClipTime;
using testing::ElementsAre;

// The values of the state that the progress reports. A stopped download is back at the first and
// can be started again, while one that has ended cannot.
constexpr int kOpened = 2;
constexpr int kRunning = 18;
constexpr int kEnded = 50;
constexpr char kFileUrl[] = "cam://nvr/mode=file&filename=0_";
// The names hold the start and end of each file, and StartFiles gives the files consecutive
// seconds from 10:00:00 on.
constexpr char kFirstName[] = "nvr/nvr_01_20240305T100000Z20240305T100001Z.kvr";
constexpr char kSecondName[] = "nvr/nvr_01_20240305T100001Z20240305T100002Z.kvr";
constexpr char kThirdName[] = "nvr/nvr_01_20240305T100002Z20240305T100003Z.kvr";

struct Progress {
    int state = 0;
    int error = 0;
    int percent = 0;
    uint64_t bytes = 0;
};

// File N of a list is second N of the clip.
class Download : public testing::Test {
protected:
    // The body runs before the members are destroyed, so the download is closed while the stage
    // and the folder still exist.
    ~Download() override { KXCore_DownloadClose(m_download); }

    // The path comes last, and tests that want a name of their own append a filename option to the
    // result.
    std::string LocalUrl(const std::string& options = "format=kvr") const
    {
        return "filew://local/type=rec&" + options + "&pathname=" + test::LocalPath(m_folder.Path());
    }

    void StartFiles(const std::vector<std::string>& urls, const std::string& localUrl, uint64_t length = 100'000)
    {
        CKXFileDescList files(CKXFileDescList::kAscending);
        for (const std::string& url : urls) {
            auto file = std::make_unique<CKXFileDesc>();
            file->m_uri = url;
            // The count is taken before the file is added, so it is the file's index: the second
            // file runs from 1000 to 2000 milliseconds.
            file->m_start = ClipTime(files.GetCount() * 1000);
            file->m_end = ClipTime(files.GetCount() * 1000 + 1000);
            // The size that the list states, which need not match what the camera sends. Progress
            // is worked out from it, and 0 means unknown.
            file->m_len = length;
            files.Add(std::move(file));
        }
        ASSERT_EQ(KXCore_DownloadOpenFiles(&m_download, localUrl.c_str(), &files), kOk);
        ASSERT_EQ(KXCore_DownloadStart(m_download), kOk);
    }

    // Of the one camera's stream, which the download's camera then begins with a key frame.
    test::Camera& StartLive(const std::string& localUrl, size_t cameraIndex = 0)
    {
        EXPECT_EQ(KXCore_DownloadOpenLive(&m_download, localUrl.c_str(), "cam://nvr/idc=1"), kOk);
        KXCore_DownloadStart(m_download);
        return AwaitCamera(cameraIndex, "KeyFrame");
    }

    // Waits until the stream with this index exists and was asked for the given call. A file's
    // source is ready for packets after "Seek", a live one after "KeyFrame".
    test::Camera& AwaitCamera(size_t index, const std::string& call = "Seek")
    {
        // The count is tested first, because GetCamera throws for an index that does not exist
        // yet.
        EXPECT_TRUE(
            test::WaitFor([&] { return m_stage.CameraCount() > index && m_stage.GetCamera(index).Count(call); }));
        return m_stage.GetCamera(index);
    }

    // Plays one file to its end. Second 1 is packets 25 to 49, which begin with a key frame.
    void Serve(size_t cameraIndex, int second)
    {
        test::Camera& camera = AwaitCamera(cameraIndex);
        camera.Send(m_clip, second * 25, second * 25 + 24);
        camera.Emit(KXEvent::EndOfFile);
    }

    Progress Now() const
    {
        Progress now;
        KXCore_DownloadGetProgress(m_download, &now.state, &now.error, &now.percent, &now.bytes);
        return now;
    }

    // The error is compared only after the end, since it may change while the download runs.
    void ExpectEnd(int error, int percent)
    {
        ASSERT_TRUE(test::WaitFor([&] { return Now().state == kEnded; }));
        EXPECT_EQ(Now().error, error);
        EXPECT_EQ(Now().percent, percent);
    }

    // The camera sends the clip's packets from first to last, and the download has written all up to the last.
    [[nodiscard]] bool Writes(test::Camera& camera, int first, int last)
    {
        camera.Send(m_clip, first, last);
        // The byte count covers everything since packet 0, so the earlier packets must have been
        // sent before. After packets 0 to 4, a call for 5 to 9 waits for the size of ten.
        return test::WaitFor([&] { return Now().bytes == Frames(0, last + 1).size(); });
    }

    // The end is exclusive here and in Holds, whereas Send and Writes include their last packet.
    std::string Frames(int first, int end) const
    {
        return test::Frames({m_clip.begin() + first, m_clip.begin() + end});
    }
    bool Holds(const std::string& name, int first, int end) const
    {
        return test::ReadText(m_folder.Path(name)) == Frames(first, end);
    }

    // Three seconds at 25 pictures each, with key frames at 0, 25 and 50.
    const test::Packets m_clip = test::NumberedPackets(75);
    test::TempFolder m_folder;
    test::Stage m_stage;
    IMRVDownload* m_download = nullptr;
};

TEST_F(Download, FetchesEachFileUnderItsOwnName)
{
    StartFiles({kFileUrl, kFileUrl, kFileUrl}, LocalUrl());
    EXPECT_EQ(AwaitCamera(0).Count("Keys 4958607182736495,4958607182736495,"), 1);
    // Set while the first file is being fetched, so that stream keeps its keys and the next one
    // gets the new ones.
    KXCore_DownloadSetKey(m_download, "a", "b", "c");
    Serve(0, 0);
    EXPECT_EQ(AwaitCamera(1).Count("Keys a,b,c"), 1);
    EXPECT_EQ(Now().state, kRunning);
    // One file of three is done, and 100 / 3 is cut to 33.
    EXPECT_EQ(Now().percent, 33);
    Serve(1, 1);
    Serve(2, 2);

    ExpectEnd(kOk, 100);
    EXPECT_THAT(m_folder.Files(), ElementsAre(kFirstName, kSecondName, kThirdName));
    EXPECT_TRUE(Holds(kFirstName, 0, 25) && Holds(kSecondName, 25, 50) && Holds(kThirdName, 50, 75));
    EXPECT_EQ(KXCore_DownloadStart(m_download), kWrongState);
}

// As the control's check does: a file that another made is not the download's to replace.
std::optional<std::string> KeepOthersFiles(const std::string& path, KXFileKind)
{
    return os::ReadWholeFile(path) == "another's" ? std::nullopt : std::optional(path);
}

// A file that is being fetched is never under its own name, and takes a free one when that is another's.
TEST_F(Download, AFileTakesItsNameOnlyWhenWholeAndAFreeOneBesideAnothersFile)
{
    const std::string second = std::string(kSecondName) + kUnfinishedSuffix;
    const std::string freeName = "nvr/nvr_01_20240305T100000Z20240305T100001Z_2.kvr";
    std::filesystem::create_directories(m_folder.Path("nvr"));
    test::WriteText(m_folder.Path(kFirstName), "another's");
    KX_SetWriteCheck(&KeepOthersFiles);
    StartFiles({kFileUrl, kFileUrl}, LocalUrl());
    Serve(0, 0);
    // Five packets and no end of file, so the second file stays unfinished while the folder is
    // examined.
    AwaitCamera(1).Send(m_clip, 25, 29);
    // A finished file counts with its listed 100,000 bytes, so a larger sum proves that packets of
    // the second one have been written.
    ASSERT_TRUE(test::WaitFor([&] { return Now().bytes > 100'000; }));
    EXPECT_THAT(m_folder.Files(), ElementsAre(kFirstName, freeName, second));
    AwaitCamera(1).Send(m_clip, 30, 49);
    AwaitCamera(1).Emit(KXEvent::EndOfFile);
    ExpectEnd(kOk, 100);
    // The check is global and would otherwise act on later tests as well.
    KX_SetWriteCheck(nullptr);
    EXPECT_THAT(m_folder.Files(), ElementsAre(kFirstName, freeName, kSecondName));
    EXPECT_EQ(test::ReadText(m_folder.Path(kFirstName)), "another's");
    EXPECT_TRUE(Holds(freeName, 0, 25) && Holds(kSecondName, 25, 50));
}

TEST_F(Download, MergesFilesOfUnknownLengthIntoOne)
{
    // With an unknown length the progress cannot go by bytes, yet it must still arrive at 100. The
    // merged file is named after the start of the first file and the end of the last.
    StartFiles({kFileUrl, kFileUrl, kFileUrl}, LocalUrl("format=kvr&merge=true"), 0);
    for (int file = 0; file < 3; ++file)
        Serve(size_t(file), file);
    ExpectEnd(kOk, 100);
    ASSERT_THAT(m_folder.Files(), ElementsAre("nvr/nvr_01_20240305T100000Z20240305T100003Z.kvr"));
    EXPECT_TRUE(Holds(m_folder.Files()[0], 0, 75));
}

TEST_F(Download, SkipsARefusedFileAndEndsWithItsError)
{
    StartFiles({kFileUrl, "cam://refused/", kFileUrl}, LocalUrl());
    // The refused stream also got a camera, number 1, so the third file is served by camera 2.
    Serve(0, 0);
    Serve(2, 2);
    // The error of the skipped file lasts to the end although the file after it succeeded, and all
    // three count as dealt with.
    ExpectEnd(kConnectFailed, 100);
    EXPECT_THAT(m_folder.Files(), ElementsAre(kFirstName, kThirdName));
}

TEST_F(Download, FinishesAMergedAviWhoseLastFilesFail)
{
    StartFiles({kFileUrl, kFileUrl, "rtsp://nvr/no-known-word"}, LocalUrl("format=avi&merge=true"));
    Serve(0, 0);
    // The second file ends without a single packet, and the third fails because of its URL.
    AwaitCamera(1).Emit(KXEvent::EndOfFile);
    ExpectEnd(kFailed, 100);
    // The 25 pictures of the first file can be counted, so the AVI was completed although nothing
    // followed them.
    EXPECT_EQ(test::Probe(m_folder.Path(m_folder.Files().at(0)), "stream=nb_frames"), "25");
}

TEST_F(Download, GivesUpAllFilesAfterATimeOutAndOneAfterABrokenSession)
{
    StartFiles({kFileUrl, kFileUrl, kFileUrl}, LocalUrl());
    CKXMsg broken(kReceiveFailed);
    // A failed reception costs only the file it belongs to: the download moves on and opens camera
    // 1 for the next.
    AwaitCamera(0).Emit(KXEvent::SourceFailed, &broken);
    AwaitCamera(1).Send(m_clip, 25, 30);
    EXPECT_EQ(Now().error, kReceiveFailed);
    CKXMsg timeout(kTimeout);
    // A timeout at login gives up the rest as well, so no third camera is made. Packets that were
    // sent before it are still written.
    AwaitCamera(1).Emit(KXEvent::DeviceLogin, &timeout);
    ExpectEnd(kTimeout, 100);
    EXPECT_THAT(m_folder.Files(), ElementsAre(std::string(kSecondName) + ".part")) << "the first is empty";
    EXPECT_TRUE(Holds(std::string(kSecondName) + ".part", 25, 31));
    EXPECT_EQ(m_stage.CameraCount(), 2u);
}

TEST_F(Download, TellsThatItWaitsForADeviceThatHasGoneAndGivesUpAfterAStatedTime)
{
    StartFiles({kFileUrl, kFileUrl}, LocalUrl());
    Serve(0, 0);
    test::Camera& camera = AwaitCamera(1);
    camera.Send(m_clip, 25, 30);
    // Each absence first lasts half of the allowed time, which must not end the download. Coming
    // back in between has to start the count afresh.
    for (int absence = 0; absence < 2; ++absence) {
        camera.Emit(KXEvent::DeviceDisconnected);
        ASSERT_TRUE(test::WaitFor([&] { return Now().error == kDeviceUnreachable; }));
        EXPECT_EQ(Now().state, kRunning);
        os::AdvanceClock(FileDownload::kDeviceWaitMs / 2);
        EXPECT_TRUE(test::Stays([&] { return Now().state == kRunning; }));
        if (absence == 0) {
            camera.Emit(KXEvent::SourceStarted);
            camera.Send(m_clip, 31, 35);
            ASSERT_TRUE(test::WaitFor([&] { return Now().error == kOk; })) << "the source is back";
            // This half passes with the device present. If the first absence were still counted,
            // the limit would be reached here.
            os::AdvanceClock(FileDownload::kDeviceWaitMs / 2);
        }
    }
    // The second half of the second absence completes the allowed time.
    os::AdvanceClock(FileDownload::kDeviceWaitMs / 2);
    ExpectEnd(kTimeout, 100);
    EXPECT_THAT(m_folder.Files(), ElementsAre(kFirstName, std::string(kSecondName) + ".part"));
    EXPECT_TRUE(Holds(std::string(kSecondName) + ".part", 25, 36));
}

TEST_F(Download, SetsAsideAFileThatTheDeviceRefusesToFinish)
{
    StartFiles({kFileUrl}, LocalUrl());
    AwaitCamera(0).Send(m_clip, 0, 10);
    ASSERT_TRUE(test::WaitFor([&] { return Now().bytes > 0; }));
    // A code from the device reaches the progress as it is, and what was fetched so far is kept
    // under the unfinished name.
    CKXMsg refused(-30);
    AwaitCamera(0).Emit(KXEvent::SourceFailed, &refused);
    ExpectEnd(-30, 100);
    EXPECT_THAT(m_folder.Files(), ElementsAre(std::string(kFirstName) + ".part"));
}

TEST_F(Download, AFullDiskEndsItAtOnce)
{
    const test::FreeSpace space(299);
    StartFiles({kFileUrl, kFileUrl, kFileUrl}, LocalUrl());
    // Unlike a refused file, a full disk stops the whole list at once: one of three files was
    // tried, hence 33 percent.
    ExpectEnd(kDiskFull, 33);
}

TEST_F(Download, AStoppedOneGoesOnWithTheUnfinishedFileAndNeverPassesAHundredPercent)
{
    // The listed length of 10 bytes is far below what is sent, so a percentage by bytes would run
    // past 100.
    StartFiles({kFileUrl, kFileUrl}, LocalUrl("format=kvr&merge=true"), 10);
    Serve(0, 0);
    AwaitCamera(1).Send(m_clip, 25, 30);
    // The first file is done and counts with its listed 10 bytes, the second with what was really
    // written of it.
    ASSERT_TRUE(test::WaitFor([&] { return Now().bytes == 10 + Frames(25, 31).size(); }));
    EXPECT_EQ(Now().percent, 100);

    KXCore_DownloadStop(m_download);
    EXPECT_EQ(Now().state, kOpened);
    // Stopping drops the progress of the unfinished file, which leaves one of two files.
    EXPECT_EQ(Now().percent, 50);
    ASSERT_EQ(KXCore_DownloadStart(m_download), kOk);
    // The restart opens a third stream, camera 2, and fetches the second file from its beginning.
    // The merged output starts anew as well, so it is named after that file alone.
    Serve(2, 1);
    ExpectEnd(kOk, 100);
    EXPECT_TRUE(Holds(kSecondName, 25, 50));
}

TEST_F(Download, AnRtspFileEndsAtItsEndTimeOrWithItsSession)
{
    StartFiles({"rtsp://nvr/tracks/1", "rtsp://nvr/tracks/1"}, LocalUrl());
    // The times of the file are added to its URL. Packet 25 lies at 1000 milliseconds, the end
    // time, so it finishes the file without an end event and is not written itself.
    AwaitCamera(0, "Open rtsp://nvr/tracks/1?starttime=20240305T100000Z&endtime=20240305T100001Z").Send(m_clip, 0, 25);
    test::Camera& second =
        AwaitCamera(1, "Open rtsp://nvr/tracks/1?starttime=20240305T100001Z&endtime=20240305T100002Z");
    second.Send(m_clip, 25, 30);
    // The session closes before the end time is reached, so the second file stays unfinished and
    // the download ends with this error.
    CKXMsg closed(kNetworkError);
    second.Emit(KXEvent::DeviceLogin, &closed);
    ExpectEnd(kNetworkError, 100);
    EXPECT_TRUE(Holds(kFirstName, 0, 25) && Holds(std::string(kSecondName) + ".part", 25, 31));
}

TEST_F(Download, RecordsALiveStreamInPartsUntilItIsStopped)
{
    // Parts of two seconds hold 50 packets, so packet 50 opens the second part, which gets a
    // number in its name. The byte count runs on across the parts.
    test::Camera& camera = StartLive(LocalUrl("time=2&format=kvr") + "&filename=live.kvr");
    for (int first = 0; first < 75; first += 5)
        ASSERT_TRUE(Writes(camera, first, first + 4));
    // A live stream has no end to measure against, so the percentage stays at 0.
    EXPECT_EQ(Now().percent, 0);

    CKXMsg broken(kReceiveFailed);
    // Neither event ends a live download. The error shows until the source starts again.
    for (const KXEvent code : {KXEvent::SourceFailed, KXEvent::DeviceLogin}) {
        camera.Emit(code, &broken);
        EXPECT_EQ(Now().error, kReceiveFailed);
        camera.Emit(KXEvent::SourceStarted);
        EXPECT_EQ(Now().error, kOk);
    }

    KXCore_DownloadStop(m_download);
    // No waiting here: the stream must be gone by the time Stop returns.
    EXPECT_EQ(camera.Count("Gone"), 1);
    EXPECT_TRUE(Holds("live.kvr", 0, 50) && Holds("live_1.kvr", 50, 75));
}

// A subscriber may release the download while it moves a packet, and others come and go meanwhile.
TEST_F(Download, ACallbackMayLeaveJoinOrReleaseItWhileOthersComeAndGo)
{
    using Listener = test::Actor<IMRVDownload>;
    const int threadsBefore = CKXThread::GetCount();
    int currentRound = 0;
    test::Camera* camera = nullptr;
    std::atomic<std::thread::id> cameraThread;
    test::Crowd<IMRVDownload>{
        .rounds = 45,
        .make =
            [&](int round) {
                // Kept for actsHere, which is not told the round. The camera is reset so that a
                // failed start cannot leave the one of the round before in use.
                currentRound = round;
                camera = nullptr;
                KXPtr<IMRVDownload> download = IMRVDownload::Create();
                const std::string localUrl = LocalUrl() + "&filename=live" + std::to_string(round) + ".kvr";
                EXPECT_EQ(download->OpenLive(localUrl.c_str(), "cam://nvr/idc=1"), kOk);
                return download;
            },
        .start =
            [&](IMRVDownload& download, int round) {
                download.Start();
                // Each round makes one stream, so the camera of round N has index N.
                ASSERT_TRUE(test::WaitFor([&] { return m_stage.CameraCount() == size_t(round + 1); }));
                camera = &m_stage.GetCamera(size_t(round));
            },
        .drive =
            [&](IMRVDownload*, const std::atomic<bool>& hasActed) {
                // This thread plays the source, and its id lets actsHere tell it from the pool.
                cameraThread = std::this_thread::get_id();
                // Sends the first second over and over until the subscriber has acted, and sends
                // nothing if the start has failed.
                for (int packet = 0; camera && !hasActed; packet = (packet + 1) % 25)
                    camera->Send(m_clip[size_t(packet)]);
            },
        // On the camera's thread, which relays the source's events, or on the pool, which writes its packets.
        .actsHere =
            [&] {
                // Changes sides after as many rounds as there are acts, so the acts are tried on
                // the camera's thread as well as off it. With three acts, rounds 0 to 2 would be
                // on the camera's thread and 3 to 5 elsewhere.
                const bool onCamera = currentRound / int(Listener::Act::Count) % 2 == 0;
                return (std::this_thread::get_id() == cameraThread.load()) == onCamera;
            },
        .check =
            [&](int round) {
                ASSERT_TRUE(test::WaitFor([&] { return camera->Count("Gone") == 1; })) << "round " << round;
            }}
        .Run();
    // The downloads of the rounds must not leave threads behind.
    EXPECT_TRUE(test::ThreadsEndTo(threadsBefore));
}

// A subscriber that acts on the download in its first call for one code, on the emitting thread, and then leaves.
struct ActsOnce {
    void OnEvent(void*, KXEvent heard, void*, intptr_t)
    {
        // The flag is set before the act, so an act that brings about the same event again does
        // not start a second time.
        if (heard == code && !hasActed.exchange(true))
            act();
        // Counted for every call, also before and after the act, and whatever code is listened
        // for.
        if (heard == KXEvent::RecordFileClosed)
            ++filesClosed;
    }

    KXEvent code;
    std::function<void()> act;
    std::atomic<bool> hasActed = false;
    std::atomic<int> filesClosed = 0;
};

// The source's thread is inside an emission of the download while the pass has moved a packet, or closed a part for
// it, and waits to tell of it.
TEST_F(Download, ACallbackOnTheSourcesThreadMayStopItOrCallItWhileAPassWaitsToEmit)
{
    // What is looked for here is a deadlock, in which no expectation would ever be reached.
    const test::Watchdog watchdog;
    struct Case {
        const char* what;
        int packet; // the one that the pass moves meanwhile; 50 begins a new part
        // Says whether the callback stops the download or calls SetBitrate on it.
        bool stops;
    };
    const std::vector<Case> cases = {{"stop", 0, true}, {"bit rate", 0, false}, {"bit rate at a new part", 50, false}};
    for (size_t index = 0; index < cases.size(); ++index) {
        const Case& c = cases[index];
        SCOPED_TRACE(c.what);
        // The last download is closed before its pointer is replaced. Each case makes one camera,
        // so the index of the case is also that of its camera.
        KXCore_DownloadClose(m_download);
        const std::string name = "live" + std::to_string(index) + ".kvr";
        test::Camera& camera = StartLive(LocalUrl("time=2&format=kvr") + "&filename=" + name, index);
        // The packets before the chosen one are written first, so that with parts of 50 packets
        // number 50 falls on the boundary.
        if (c.packet != 0) {
            ASSERT_TRUE(Writes(camera, 0, c.packet - 1));
        }

        ActsOnce listener{.code = KXEvent::SourceStarted};
        listener.act = [&] {
            // Sent from inside the emission. The byte count then shows that the pass has written
            // the packet, while this callback has not yet returned.
            camera.Send(m_clip[size_t(c.packet)]);
            ASSERT_TRUE(test::WaitFor([&] { return Now().bytes == Frames(0, c.packet + 1).size(); }));
            if (c.stops)
                EXPECT_EQ(KXCore_DownloadStop(m_download), kOk);
            else
                EXPECT_EQ(m_download->SetBitrate(512, 1), kNotSupported);
        };
        m_download->Connect(&listener, KXCallback<&ActsOnce::OnEvent>);
        // The callback runs on this thread, within Emit, so it has acted by the time of the next
        // line.
        camera.Emit(KXEvent::SourceStarted);
        ASSERT_TRUE(listener.hasActed);
        if (c.stops) {
            EXPECT_EQ(Now().state, kOpened);
            EXPECT_EQ(camera.Count("Gone"), 1);
            EXPECT_EQ(listener.filesClosed, 1);
            EXPECT_TRUE(Holds(name, 0, 1));
        }
        // After a stop in the callback this one finds nothing left to close, and the count of
        // closed files stays at 1.
        KXCore_DownloadStop(m_download);
        m_download->Disconnect(&listener, KXCallback<&ActsOnce::OnEvent>);
        // One file, or two where packet 50 began a new part.
        EXPECT_EQ(listener.filesClosed, c.packet == 0 ? 1 : 2);
        // With packet 0 the file holds just that packet. With packet 50 the first part holds 0 to
        // 49, and the packet itself is in the next part.
        EXPECT_TRUE(Holds(name, 0, std::max(c.packet, 1)));
    }
}

// The control's thread stops the download while a callback on the source's thread stops it too.
TEST_F(Download, ACallbackOnTheSourcesThreadMayStopItWhileAnotherThreadStopsIt)
{
    const test::Watchdog watchdog;
    test::Camera& camera = StartLive(LocalUrl() + "&filename=live.kvr");
    ASSERT_TRUE(Writes(camera, 0, 4));

    std::atomic<bool> isInCallback = false;
    ActsOnce listener{.code = KXEvent::SourceStarted};
    listener.act = [&] {
        // Tells the main thread that the callback is running, so that the two stops are sure to
        // overlap.
        isInCallback = true;
        // The other stop has begun, and holds the download's locks.
        ASSERT_TRUE(test::WaitFor([&] { return Now().state == kOpened; }));
        EXPECT_EQ(KXCore_DownloadStop(m_download), kOk);
    };
    m_download->Connect(&listener, KXCallback<&ActsOnce::OnEvent>);
    std::thread source([&] { camera.Emit(KXEvent::SourceStarted); });
    // Without this wait the main thread could stop the download before the event is sent, and the
    // callback would never run.
    ASSERT_TRUE(test::WaitFor([&] { return isInCallback.load(); }));
    EXPECT_EQ(KXCore_DownloadStop(m_download), kOk);
    source.join();
    m_download->Disconnect(&listener, KXCallback<&ActsOnce::OnEvent>);
    EXPECT_EQ(camera.Count("Gone"), 1);
    // Both stops succeed, but the file is closed and announced once.
    EXPECT_EQ(listener.filesClosed, 1);
    EXPECT_TRUE(Holds("live.kvr", 0, 5));
}

TEST_F(Download, EndsWithAnErrorForAnUnknownFormatOrABadSource)
{
    // The source is bad in both cases. The first still ends with the error of the format, so that
    // one is checked before the source.
    for (const auto& [options, error] : {std::pair{"format=mp4", kEmpty}, {"format=kvr", kBadSourceUrl}}) {
        KXCore_DownloadClose(m_download);
        // Opening succeeds even so, and the error shows only after the start.
        ASSERT_EQ(KXCore_DownloadOpenLive(&m_download, LocalUrl(options).c_str(), "no url"), kOk);
        KXCore_DownloadStart(m_download);
        ExpectEnd(error, 0);
    }
    EXPECT_TRUE(m_folder.Files().empty());
}

TEST_F(Download, AtMost128ExistAndTheirThreadsGoWithThem)
{
    const int threads = CKXThread::GetCount();
    // An empty source URL is refused at once, while the empty local URL used below is accepted at
    // this point.
    EXPECT_EQ(KXCore_DownloadOpenLive(&m_download, "", ""), kBadArgument);
    std::vector<IMRVDownload*> downloads(128);
    for (IMRVDownload*& download : downloads) {
        ASSERT_EQ(KXCore_DownloadOpenLive(&download, "", "cam://nvr/"), kOk);
        KXCore_DownloadStart(download);
    }
    EXPECT_EQ(KXCore_DownloadOpenLive(&m_download, "", "cam://nvr/"), kFull);
    // Neither failed opening has set the pointer.
    EXPECT_EQ(KXCore_DownloadStart(m_download), kNullObject);
    // The 128 downloads share eight threads instead of having one each.
    EXPECT_EQ(CKXThread::GetCount(), threads + 8);

    for (IMRVDownload* download : downloads)
        KXCore_DownloadClose(download);
    EXPECT_EQ(CKXThread::GetCount(), threads);
    // Closing the others has made room again.
    EXPECT_EQ(KXCore_DownloadOpenLive(&m_download, "", "cam://nvr/"), kOk);
}

TEST_F(Download, ThePlayerIsStoredOnceInTheDevicesFolder)
{
    const std::string source = test::LocalPath(m_folder.Path("player"));
    // The folder is named after the cloud id, with the colon replaced by a dash, as Windows allows
    // no colon in a file name.
    const char* device = "mrvs://host/cloudid=AB:1/idc=0";
    // The program to copy does not exist yet.
    EXPECT_EQ(KXCore_CopyPlayerToDownloadDir(LocalUrl().c_str(), source.c_str(), device), kFailed);
    // The second call reports success but leaves the first copy in place, as the text read below
    // shows.
    for (const char* version : {"first", "second"}) {
        test::WriteText(m_folder.Path("player"), version);
        EXPECT_EQ(KXCore_CopyPlayerToDownloadDir(LocalUrl().c_str(), source.c_str(), device), kOk);
    }
    EXPECT_THAT(m_folder.Files(), ElementsAre("AB-1/TalmoraPlayer.exe", "player"));
    EXPECT_EQ(test::ReadText(m_folder.Path("AB-1/TalmoraPlayer.exe")), "first");

    // Where the write check refuses the program, not even its folder is made.
    KX_SetWriteCheck([](const std::string& path, KXFileKind kind) {
        // Admits the player for the first device only, so the call for the other one must be
        // refused.
        const bool allowed = kind == KXFileKind::Player && path.find("AB-1") != std::string::npos;
        return allowed ? std::optional(path) : std::nullopt;
    });
    EXPECT_EQ(KXCore_CopyPlayerToDownloadDir(LocalUrl().c_str(), source.c_str(), "mrvs://host/cloudid=CD/"),
              kBadArgument);
    KX_SetWriteCheck(nullptr);
    EXPECT_THAT(m_folder.Files(), ElementsAre("AB-1/TalmoraPlayer.exe", "player"));
    // Checked separately, as an empty folder would not appear in the list of files.
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path("CD")));
}

} // namespace
