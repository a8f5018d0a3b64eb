/*
 * Plays recordings from a simulated device and checks the frames, their times, the events told and
 * the requests that the device received. A test registers a recording, opens its URL in a tap,
 * steers the stream with calls such as Start, Seek and Pause, and then compares what the tap
 * collected with the source clip. Most of the work runs on the device's task, so calls return
 * early and results are waited for. Where a time-out matters, the test pushes the clock forward
 * itself. Pace, stalls and intercepted replies are set on the device before the step they are to
 * affect.
 */
#include "Fixture.h"

#include <thread>

using namespace test;

namespace {

class ZutaFile : public ZutaFixture {
protected:
    // With the device logged in beforehand, a file plays only when it is told to.
    void LogIn()
    {
        // The live view holds this login for the whole test, so a file opened afterwards shares it
        // and its events begin with 2116 instead of 4101.
        m_live.Open();
        ASSERT_TRUE(m_live.Hears("2116"));
    }

    void PlayInRealTime()
    {
        // Without this the device sends as fast as it can, and a short clip could be over before a
        // pause or a cut reaches it.
        m_device.Change([](sim::Options& options) { options.playbackPace = sim::Pace::RealTime; });
    }

    Tap m_live{LiveUrl(4)};
};

// Whether another thread could take the stream's lock while the stream told of a failure.
class LockProbe {
public:
    explicit LockProbe(IKXStream& stream) : m_stream(stream)
    {
        m_stream.Connect(this, KXCallback<&LockProbe::OnEvent>);
    }
    // The callback is taken off before the thread is looked at. The join is needed because
    // destroying a joinable std::thread ends the program.
    ~LockProbe()
    {
        m_stream.Disconnect(this, KXCallback<&LockProbe::OnEvent>);
        if (m_other.joinable())
            m_other.join();
    }

    std::optional<bool> WasFree() const
    {
        // Read once, so that both tests see the same value: -1 means no failure heard yet, 0 that
        // the wait ran out, 1 that the lock was free.
        const int free = m_free;
        return free < 0 ? std::nullopt : std::optional(free == 1);
    }

private:
    void OnEvent(void*, KXEvent code, void*, intptr_t)
    {
        // The thread stays joinable until the destructor, so just the first failure is probed.
        if (code != KXEvent::SourceFailed || m_other.joinable())
            return;
        // Joined only later: were the lock held, it would wait for this very call to return.
        m_other = std::thread([this] {
            m_stream.SetDirection(1, 1);
            m_hasTaken = true;
        });
        // Waits inside the callback on purpose. If the caller held the lock, SetDirection would
        // block until this returns, and the two seconds would run out with false.
        m_free = WaitFor([this] { return m_hasTaken.load(); }, 2s);
    }

    IKXStream& m_stream;
    std::thread m_other;
    std::atomic<bool> m_hasTaken = false;
    std::atomic<int> m_free = -1;
};

TEST_F(ZutaFile, AnEventRecordingPlaysAsVideoAndEndsOnce)
{
    const sim::Recording recording{.channel = 1, .start = kStart, .clip = m_clip, .kind = 1};
    Tap file(AddRecording(recording), "IKXStreamFileR");
    // The stall lets Open return before the login is through. The file then plays by itself when
    // the login ends, without a Start.
    m_device.Stall(true);
    ASSERT_EQ(file.Open(), kOk);
    m_device.Stall(false);

    // Met although 4101 and 2116 came before; the exact order is compared through Events() at the
    // end.
    ASSERT_TRUE(file.Hears("2111"));
    EXPECT_EQ(Decoded(file.Frames()), FrameMd5(m_clipPath));
    EXPECT_EQ(file.Frames().front()->GetTime(), At(0));
    EXPECT_EQ(file.Progress().first, intptr_t(recording.Kilobytes()));
    // The first number is the recording's whole size in kilobytes, the second what has arrived.
    // For 1000 the second must be above 900, as it needn't match exactly.
    EXPECT_GT(file.Progress().second, file.Progress().first * 9 / 10);
    uint64_t position = 0;
    EXPECT_EQ(file->GetPosition(position), kOk);
    EXPECT_EQ(position, uint64_t(kClipFrames));

    m_device.CutLinks();
    EXPECT_TRUE(file.Hears("4102"));
    // A cut after the end must neither start the file again nor end it a second time.
    EXPECT_TRUE(Stays([&] { return file.Events() == "4101 2116 2111 4102"; }));
}

// The library waits for the device before and after it connects the play's sub-link, on the device's task.
TEST_F(ZutaFile, AStartAndASeekOnASilentDeviceReturnAtOnceAndTheFailureFollows)
{
    LogIn();
    Tap file(AddRecording({.start = kStart, .clip = m_clip, .seconds = 600}), "IKXStreamFileR");
    ASSERT_EQ(file.Open(), kOk);
    m_device.Stall(true);

    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(file->Start(), kOk);
    // Pause is accepted here because Start was called, even though the device has not answered
    // yet.
    EXPECT_EQ(file->Pause(), kOk);
    EXPECT_EQ(file->Seek(At(60)), kOk);
    EXPECT_LT(std::chrono::steady_clock::now() - began, kAtOnce);
    const std::string refused = "2111 2104:" + std::to_string(int(0x80000005));
    // The comma operator sleeps, moves the clock by 500 and then yields the comparison, so each
    // poll brings the time-out nearer.
    EXPECT_TRUE(WaitFor([&] { return os::Sleep(50), os::AdvanceClock(500), file.Events().ends_with(refused); }));
    // Three calls were made, but the failure is told once.
    EXPECT_TRUE(Stays([&] { return file.Events() == refused; }));

    // The seek was the last word: the device plays from there once it answers again.
    m_device.Stall(false);
    // Clears the failed attempt, so that the front frame below belongs to the new play.
    file.Forget();
    EXPECT_EQ(file->Seek(At(60)), kOk);
    ASSERT_TRUE(file.GetsFrames(1));
    EXPECT_EQ(file.Frames().front()->GetTime(), At(60));
}

TEST_F(ZutaFile, SeekPauseAndDirectionReachTheDevice)
{
    PlayInRealTime();
    LogIn();
    Tap file(AddRecording({.start = kStart, .clip = m_clip, .seconds = 600}), "IKXStreamFileR");
    EXPECT_EQ(file->Seek(At(0)), kWrongState);
    ASSERT_EQ(file.Open(), kOk);
    EXPECT_EQ(file->Pause(), kWrongState);
    // Resume is accepted in the same state in which Pause was just refused.
    EXPECT_EQ(file->Resume(), kOk);

    // Stops and forgets first, so that the two frames awaited come from the new play; by then its
    // command has reached the device and is the last of its kind. Bytes 14 and 15 are minutes and
    // seconds: a seek to 90 sends 1 and 30, which gives 90 again.
    const auto seek = [&](int second) {
        file->Stop();
        file.Forget();
        EXPECT_EQ(file->Seek(At(second)), kOk);
        EXPECT_TRUE(file.GetsFrames(2));
        const sim::Request request = m_device.Requests(kPlayBackCommand).back();
        return std::pair(request[14] * 60 + request[15], sim::Get32(request.bytes, 28));
    };
    // A place before the start is moved to the start, so -5 becomes 0. Playing forward, the
    // request ends at the recording's end.
    EXPECT_EQ(seek(-5), std::pair(0, At(600).GetPacked()));
    EXPECT_EQ(seek(90), std::pair(90, At(600).GetPacked()));
    EXPECT_EQ(file.Frames().front()->GetTime(), At(90));

    EXPECT_EQ(file->Pause(), kOk);
    EXPECT_TRUE(file->IsPaused());
    ASSERT_TRUE(WaitFor([this] { return m_device.Count(kPauseCommand) == 1; }));
    file->Resume();
    EXPECT_TRUE(file.GetsFrames());

    file->SetDirection(-1, 2);
    ASSERT_TRUE(WaitFor([this] { return m_device.Count(kSpeedCommand) == 1; }));
    // The direction -1 travels as one byte, 0xFF.
    EXPECT_EQ(m_device.Requests(kSpeedCommand)[0][20], 0xFF);
    EXPECT_EQ(m_device.Requests(kSpeedCommand)[0][21], 2);
    // Backwards the limit is the recording's start, and the second frame is older than the first.
    EXPECT_EQ(seek(30), std::pair(30, At(0).GetPacked()));
    EXPECT_LT(file.Frames()[1]->GetTime(), file.Frames()[0]->GetTime());
}

TEST_F(ZutaFile, AStoredPictureArrivesAsJpeg)
{
    const sim::Bytes jpeg = ReadBytes(TestClip(kCodecJpeg, 160, 120, 1));
    Tap file(AddRecording({.start = kStart, .jpeg = jpeg}), "IKXStreamFileR");
    file.Open();
    file->Start();
    ASSERT_TRUE(file.Hears("2116 2111"));
    // The stored bytes must arrive unchanged, so they are compared without decoding.
    EXPECT_EQ(Payloads(file.Frames()), std::string(jpeg.begin(), jpeg.end()));
    EXPECT_EQ(file.Frames()[0]->GetKind(), kFramePicture);
    EXPECT_EQ(file.Frames()[0]->GetMediaType(), kCodecJpeg);
    const auto requests = m_device.Requests();
    EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const sim::Request& request) {
        return request[27] == 3 && sim::Get32(request.bytes, 28) == 7;
    })) << "the picture index";
}

TEST_F(ZutaFile, APrivateDeviceIsNeitherTakenNorGiven)
{
    const std::string url = AddRecording({.start = kStart, .clip = m_clip});
    Tap own(url, "IKXStreamFileR"), shared(url, "IKXStreamFileR");
    // Set before Open, the option gives this file a login of its own.
    own->SetOption(1);
    own.Open();
    own->Start();
    ASSERT_TRUE(own.Hears("2111"));
    LogIn();
    shared.Open();
    shared->Start();
    ASSERT_TRUE(shared.Hears("2111"));
    // One login would mean that the live view took the private one, three that the shared file
    // made another.
    EXPECT_EQ(m_device.AcceptedLogins(), 2u);

    own->Close();
    EXPECT_TRUE(WaitFor([this] { return m_device.OpenConnections(sim::Role::Main) == 1; }));
}

TEST_F(ZutaFile, AFailedStartEndsTheFileAndTellsWhy)
{
    // A malformed file name is turned down by Open itself, before any play is tried.
    EXPECT_EQ(Tap(m_device.Url("/mode=file&type=rec&filename=1_2"), "IKXStreamFileR").Open(), kBadArgument);
    LogIn();
    const std::string url = AddRecording({.channel = 9, .start = kStart, .clip = m_clip});
    Tap noSuchChannel(url, "IKXStreamFileR");
    noSuchChannel.Open();
    // The play is made on the device's task, so the start returns at once and the failure follows.
    EXPECT_EQ(noSuchChannel->Start(), kOk);
    EXPECT_TRUE(noSuchChannel.Hears("2111 2104:" + std::to_string(int(0x80000005))));

    m_device.Change([](sim::Options& options) { options.password = "changed"; });
    m_device.Stall(true);
    Tap refused(url, "IKXStreamFileR");
    // A login of its own is needed: the shared one was accepted before the password changed and
    // would not be refused.
    refused->SetOption(1);
    refused.Open();
    EXPECT_EQ(refused->Seek(At(0)), kOk);
    m_device.Stall(false);
    EXPECT_TRUE(refused.Hears("4101:-29 2111 2104:-29"));
    // Once the refusal is known, Start returns it directly instead of leaving it to an event.
    EXPECT_EQ(refused->Start(), -29);
}

// Where each case cuts: the playback link alone, inside or between packets, or every link.
struct PlayCut {
    // Without a role every link is cut.
    std::optional<sim::Role> role;
    sim::Device::Cut cut = sim::Device::Cut::InsidePacket;
};
constexpr PlayCut kPlayCuts[] = {
    {sim::Role::Service}, {sim::Role::Service, sim::Device::Cut::BetweenPackets}, {std::nullopt}};

TEST_F(ZutaFile, ACutPlayGoesOnWithTheFrameAfterTheLastOneDelivered)
{
    PlayInRealTime();
    LogIn();
    for (const PlayCut& cut : kPlayCuts) {
        SCOPED_TRACE(cut.role ? "the playback link" : "every link");
        Tap file(AddRecording({.start = kStart, .clip = m_clip}), "IKXStreamFileR");
        file.Open();
        file->Start();
        ASSERT_TRUE(file.GetsFrames(kClipFrames / 3));
        m_device.CutLinks(cut.role, cut.cut);
        // Only a cut of every link takes the login down, so only then is there a return to wait
        // for.
        if (!cut.role)
            ASSERT_TRUE(m_live.HearsTheDeviceReturn());

        ASSERT_TRUE(file.Hears("2111"));
        // Equal payloads show that no frame was lost or sent twice around the cut.
        EXPECT_EQ(Payloads(file.Frames()), Payloads(VideoPackets(m_clipPath)));
        EXPECT_EQ(Decoded(file.Frames()), FrameMd5(m_clipPath));
        // The second 2116 is the play taken up again; 4102 comes in between when the login fell as
        // well.
        EXPECT_EQ(file.Events(), cut.role ? "2116 2116 2111" : "2116 4102 2116 2111");
    }
}

TEST_F(ZutaFile, APlayWhoseLinkFallsSilentGoesOnAfterTheReceiveTimeOut)
{
    PlayInRealTime();
    LogIn();
    Tap file(AddRecording({.start = kStart, .clip = m_clip}), "IKXStreamFileR");
    file.Open();
    file->Start();
    ASSERT_TRUE(file.GetsFrames(kClipFrames / 3));
    file->Pause();
    // A pause is no silence.
    for (int passed = 0; passed < 2 * 61; ++passed) {
        os::AdvanceClock(1000);
        os::Sleep(5);
    }
    EXPECT_EQ(m_device.Count(kPlayBackCommand), 1u);
    file->Resume();
    ASSERT_TRUE(file.GetsFrames(3));

    m_device.HoldMedia(true);
    ASSERT_TRUE(WaitFor([&] {
        os::AdvanceClock(1000);
        os::Sleep(5);
        return m_device.Count(kPlayBackCommand) == 2;
    }));
    // Released after the second play command, so the rest arrives through the new play.
    m_device.HoldMedia(false);
    ASSERT_TRUE(file.Hears("2111"));
    EXPECT_EQ(Payloads(file.Frames()), Payloads(VideoPackets(m_clipPath)));
}

// As a download takes it: on a login of its own, and as fast as the device sends.
TEST_F(ZutaFile, ACutDownloadHoldsEachFrameOnceAndInOrder)
{
    constexpr int kRepeats = 40;
    // Multiplied before dividing by 25 frames a second: with 50 frames in the clip, 40 repeats
    // make 80 seconds.
    const std::string url = AddRecording({.start = kStart, .clip = m_clip, .seconds = kRepeats * kClipFrames / 25});
    std::string expected;
    for (int repeat = 0; repeat < kRepeats; ++repeat)
        expected += Payloads(VideoPackets(m_clipPath));
    for (const PlayCut& cut : kPlayCuts) {
        SCOPED_TRACE(cut.role ? "the playback link" : "every link");
        Tap download(url, "IKXStreamFileR");
        download->SetOption(1);
        download.Open();
        download->Start();
        // One repeat of forty has arrived, which leaves plenty to be cut.
        ASSERT_TRUE(download.GetsFrames(kClipFrames));
        m_device.CutLinks(cut.role, cut.cut);
        // The library takes half a minute of the clock to notice, connect again and log in.
        ASSERT_TRUE(WaitFor([&] {
            os::Sleep(50);
            os::AdvanceClock(700);
            return download.Events().ends_with("2111");
        }));
        // Compared as a bool, so that a failure prints the frame count and not the whole payload.
        EXPECT_EQ(Payloads(download.Frames()) == expected, true) << download.Frames().size() << " frames";
        EXPECT_EQ(download.Events(), cut.role ? "4101 2116 2116 2111" : "4101 2116 4102 2116 2111");
    }
}

TEST_F(ZutaFile, APlayThatCannotGoOnAfterACutFails)
{
    PlayInRealTime();
    LogIn();
    Tap file(AddRecording({.start = kStart, .clip = m_clip, .seconds = 600}), "IKXStreamFileR");
    file.Open();
    file->Start();
    ASSERT_TRUE(file.GetsFrames());
    // The device takes the new playback link, but never says so.
    constexpr uint8_t kServiceBind = 2;
    m_device.Intercept([](const sim::Request& request) -> std::optional<sim::Bytes> {
        // Empty bytes swallow the reply to this one kind of bind, while nullopt leaves other
        // requests to the device's usual answer.
        if (request.Command() == kBindCommand && request[12] == kServiceBind)
            return sim::Bytes();
        return std::nullopt;
    });
    // Declared after the tap, so it is destroyed first and joins its thread while the stream still
    // exists.
    const LockProbe probe(*file.operator->());
    m_device.CutLinks(sim::Role::Service);
    EXPECT_TRUE(file.Hears("2111 2104:" + std::to_string(int(0x80000005))));
    // The probe hears the failure after the tap.
    ASSERT_TRUE(WaitFor([&] { return probe.WasFree().has_value(); }));
    EXPECT_EQ(probe.WasFree(), true) << "the failure is told without the stream's lock";
}

} // namespace
