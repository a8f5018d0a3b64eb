#include "KXCore/player/MRVFilePlayer.h"
#include "KXCore/player/MRVFilePlayerThread.h"
#include "KXCore/player/MRVPlayer.h"
#include "KXMedia/KXTimeRange.h"
#include "core/KXCore/Fakes.h"
#include "support/Crowd.h"
#include "support/Folders.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <thread>

using namespace test;

namespace {

constexpr int kFast = 64;
// Frames this far apart come only with the test clock.
constexpr int kStill = 1'000'000;

class Playback : public testing::Test {
protected:
    Playback() { m_events.Listen(m_player.StreamSignal()); }

    static CKXFileDesc& Describe(CKXFileDescList& list, const std::string& uri, const CKXTime& start,
                                 const CKXTime& end)
    {
        auto file = std::make_unique<CKXFileDesc>();
        file->m_uri = uri;
        file->m_start = start;
        file->m_end = end;
        list.Add(std::move(file));
        return *list.GetTail();
    }

    // Writes the frames from the first up to the end, whose time is the file's end.
    CKXFileDesc& AddFile(CKXFileDescList& list, const Packets& packets, int first, int end)
    {
        std::vector<uint8_t> bytes;
        for (const int number : Span(first, end - 1))
            bytes.insert(bytes.end(), packets[number]->Frame().begin(), packets[number]->Frame().end());
        const std::string path = m_folder.Path(std::to_string(m_fileCount++) + ".kvr");
        WriteBytes(path, bytes);
        return Describe(list, "filer://local/type=rec&format=kvr&filename=" + LocalPath(path),
                        packets[first]->GetTime(), packets[end]->GetTime());
    }

    // Frames 0 to 149, in files of 50.
    void OpenThreeFiles(int intervalMs = 40, int speed = kFast)
    {
        const Packets packets = NumberedPackets(151, intervalMs);
        for (const int first : {0, 50, 100})
            AddFile(m_files, packets, first, first + 50);
        Open(speed);
    }

    void Open(int speed)
    {
        ASSERT_EQ(m_player.OpenFileList(&m_files), kOk);
        ASSERT_EQ(m_player.Play(), kOk);
        m_player.SetSpeed(speed);
    }

    int Seek(int milliseconds)
    {
        const CKXTime time = ClipTime(milliseconds);
        return m_player.Seek(&time);
    }

    Numbers Shown(size_t view = 0) const { return m_stage.GetShow(view).Shown(); }
    Numbers FirstShown(size_t count, size_t view = 0) const
    {
        EXPECT_TRUE(WaitFor([&] { return Shown(view).size() >= count; }));
        Numbers shown = Shown(view);
        shown.resize(std::min(count, shown.size()));
        return shown;
    }
    // Waits for the pictures since the last call.
    void ExpectShown(const Numbers& expected, size_t view = 0)
    {
        FirstShown(expected.size(), view);
        EXPECT_EQ(Shown(view), expected);
        m_stage.GetShow(view).ForgetShown();
    }
    bool ShowsNothing(size_t view = 0) const
    {
        return Stays([&] { return Shown(view).empty(); }, 150ms);
    }
    int Status() const
    {
        int status = 0, unused = 0;
        m_player.GetState(status, unused, unused, unused);
        return status;
    }
    bool Ends(size_t times = 1) const
    {
        return WaitFor([&] { return m_events.Count(KXEvent::PlaybackEnded) == times; });
    }

    Stage m_stage;
    TempFolder m_folder;
    int m_fileCount = 0;
    CKXFileDescList m_files{CKXFileDescList::kAscending};
    EventLog m_events;
    IMRVFilePlayerThread m_group{2};
    IMRVPlayer m_player{Window(1), &m_group};
};

// A subscriber that, on each event that it waits for, has another thread ask the player for its progress, and counts
// the calls that do not end while it is in the emission.
class CallerBack {
public:
    CallerBack(IMRVPlayer& player, std::initializer_list<KXEvent> codes) : m_player(player), m_codes(codes)
    {
        m_player.StreamSignal().Connect(this, KXCallback<&CallerBack::OnEvent>);
    }
    ~CallerBack()
    {
        m_player.StreamSignal().Disconnect(this, KXCallback<&CallerBack::OnEvent>);
        for (std::thread& call : m_calls)
            call.join();
    }

    size_t Heard(KXEvent code) const
    {
        std::lock_guard lock(m_mutex);
        return size_t(std::count(m_heard.begin(), m_heard.end(), code));
    }
    size_t Stuck() const { return m_stuck; }
    // Of the starts that the subscribers were told, those whose file they could not read.
    size_t Unnamed() const { return m_unnamed; }

private:
    void OnEvent(void*, KXEvent code, void* data, intptr_t)
    {
        if (std::find(m_codes.begin(), m_codes.end(), code) == m_codes.end())
            return;
        if (code == KXEvent::SourceStarted) {
            const CKXFileDesc* file = data ? static_cast<const CKXMsg*>(data)->Extra<CKXFileDesc>() : nullptr;
            if (!file || !file->m_uri.ends_with(".kvr"))
                ++m_unnamed;
        }

        auto done = std::make_shared<std::atomic<bool>>(false);
        std::thread call([this, done] {
            float ratio = 0;
            m_player.GetProgress(ratio);
            *done = true;
        });
        // The call cannot end while this emission holds the player's lock; it is joined after the emission.
        if (!WaitFor([&] { return done->load(); }, 3s))
            ++m_stuck;
        std::lock_guard lock(m_mutex);
        m_heard.push_back(code);
        m_calls.push_back(std::move(call));
    }

    IMRVPlayer& m_player;
    const std::vector<KXEvent> m_codes;
    mutable std::mutex m_mutex;
    std::vector<KXEvent> m_heard;
    std::vector<std::thread> m_calls;
    std::atomic<size_t> m_stuck = 0;
    std::atomic<size_t> m_unnamed = 0;
};

} // namespace

// What a file player tells, of itself or of its recording, reaches its subscribers once the player's lock is released,
// whichever thread tells it: a subscriber may have another thread call the player meanwhile.
TEST_F(Playback, TellsOfStartsEndsAndRecordingsOnlyOnceItsLockIsReleased)
{
    const Watchdog watchdog;
    // The pictures grow in the second file, which the recording begins a part for.
    const Packets packets = NumberedPackets(151);
    for (const int number : Span(50, 150))
        packets[number]->SetWidth(packets[number]->GetWidth() * 2);
    for (const int first : {0, 50, 100})
        AddFile(m_files, packets, first, first + 50);
    Open(kFast);
    const std::string url = "filew://local/type=rec&format=kvr&pathname=" + LocalPath(m_folder.Path("copy"));
    ASSERT_EQ(m_player.StartRecord(url.c_str(), nullptr, nullptr), kOk);
    {
        const CallerBack caller(m_player, {KXEvent::SourceStarted, KXEvent::PlaybackEnded, KXEvent::RecordFileClosed});
        // Started here and on the group's thread, ended there, and a part recorded on the player's worker.
        m_player.Seek(nullptr);
        ASSERT_TRUE(Ends());
        EXPECT_TRUE(WaitFor([&] { return caller.Heard(KXEvent::PlaybackEnded) == 1; }));
        EXPECT_EQ(caller.Heard(KXEvent::SourceStarted), 3u);
        EXPECT_EQ(caller.Heard(KXEvent::RecordFileClosed), 1u);

        // Started on this thread by each way of moving.
        EXPECT_EQ(Seek(3000), kOk);
        EXPECT_EQ(m_player.SeekRatio(0.5f), kOk);
        EXPECT_TRUE(WaitFor([&] { return caller.Heard(KXEvent::SourceStarted) == 5u; }));
        EXPECT_EQ(caller.Stuck(), 0u);
        EXPECT_EQ(caller.Unnamed(), 0u);
    }
    m_player.StopRecord();
    EXPECT_EQ(m_events.Values(KXEvent::RecordFileClosed), (Numbers{kOk, kOk}));
}

namespace {

// A subscriber that runs an action when it first hears of an event, on the telling thread or on another one that it
// waits for, and counts the waits that ran out.
class ActingListener {
public:
    ActingListener(IMRVPlayer& player, KXEvent code, std::function<void()> action, bool onOtherThread)
        : m_player(player), m_code(code), m_action(std::move(action)), m_onOtherThread(onOtherThread)
    {
        m_player.StreamSignal().Connect(this, KXCallback<&ActingListener::OnEvent>);
    }
    ~ActingListener()
    {
        m_player.StreamSignal().Disconnect(this, KXCallback<&ActingListener::OnEvent>);
        if (m_call.joinable())
            m_call.join();
    }

    size_t Heard() const { return m_heard; }
    size_t Stuck() const { return m_stuck; }

private:
    void OnEvent(void*, KXEvent code, void*, intptr_t)
    {
        if (code != m_code || m_hasActed.exchange(true)) {
            m_heard += code == m_code;
            return;
        }
        if (m_onOtherThread) {
            auto done = std::make_shared<std::atomic<bool>>(false);
            m_call = std::thread([this, done] {
                m_action();
                *done = true;
            });
            // The call cannot end while the emission holds a lock that it needs.
            if (!WaitFor([&] { return done->load(); }, 3s))
                ++m_stuck;
        } else {
            m_action();
        }
        // Counted last, so that a test that has heard the event sees what its wait came to.
        ++m_heard;
    }

    IMRVPlayer& m_player;
    const KXEvent m_code;
    const std::function<void()> m_action;
    const bool m_onOtherThread;
    std::thread m_call;
    std::atomic<bool> m_hasActed = false;
    std::atomic<size_t> m_heard = 0;
    std::atomic<size_t> m_stuck = 0;
};

} // namespace

// The group tells of a player's end from its pass, which holds no lock of the group's meanwhile: a subscriber may have
// another thread open a player, reach every player or release one.
TEST_F(Playback, TellsOfAnEndWhileAnotherThreadCallsTheGroup)
{
    const Watchdog watchdog;
    AddFile(m_files, NumberedPackets(51), 0, 50);
    struct Case {
        const char* name;
        bool otherIsOpen;
        std::function<void(IMRVPlayer&)> action;
    };
    const Case cases[] = {
        {"opens a player", false, [this](IMRVPlayer& other) { other.OpenFileList(&m_files); }},
        {"pauses every player", true, [this](IMRVPlayer&) { m_group.Pause(); }},
        {"resumes every player", true, [this](IMRVPlayer&) { m_group.Resume(); }},
        {"sets every speed", true, [this](IMRVPlayer&) { m_group.SetSpeed(kFast); }},
        {"releases a player", true, [](IMRVPlayer& other) { other.Close(); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        IMRVPlayer other(Window(2), &m_group);
        if (test.otherIsOpen) {
            ASSERT_EQ(other.OpenFileList(&m_files), kOk);
        }
        m_player.Close();
        Open(kFast);
        const ActingListener listener(
            m_player, KXEvent::PlaybackEnded, [&] { test.action(other); }, true);
        m_player.Seek(nullptr);
        EXPECT_TRUE(WaitFor([&] { return listener.Heard() == 1; }));
        EXPECT_EQ(listener.Stuck(), 0u);
    }
}

// A seek of every player, and the start of synchronised play, tell of each player's new start with no lock of the
// group's held: a subscriber may have another thread open a player, reach every player or release one. What the group
// is asked meanwhile follows the seek, whole, and a player that joined meanwhile is sought with the others.
TEST_F(Playback, TellsOfASeekOfEveryPlayerWhileAnotherThreadCallsTheGroup)
{
    // Each case that hangs takes its waits to fail.
    const Watchdog watchdog(3min);
    AddFile(m_files, NumberedPackets(51), 0, 50);
    // A player released in the case before may still be leaving its slot.
    const auto open = [this](IMRVPlayer& player) {
        return WaitFor([&] { return player.OpenFileList(&m_files) == kOk; }, 10s);
    };
    struct Case {
        const char* name;
        bool otherIsOpen;
        std::function<void(IMRVPlayer&)> action;
        // Those that the first player tells of.
        size_t starts;
        std::function<void(bool isSynchronised)> check;
    };
    const Case cases[] = {
        {"opens a player", false,
         [this](IMRVPlayer& other) {
             other.OpenFileList(&m_files);
             other.Play();
         },
         1, [this](bool) { EXPECT_TRUE(WaitFor([&] { return !Shown(m_stage.ShowCount() - 1).empty(); }, 10s)); }},
        {"pauses every player", true, [this](IMRVPlayer&) { m_group.Pause(); }, 1,
         [this](bool isSynchronised) {
             EXPECT_EQ(Status(), kViewPaused);
             EXPECT_EQ(m_group.TestFlag(kPlayerPaused), isSynchronised);
         }},
        {"seeks every player again", true, [this](IMRVPlayer&) { m_group.SeekAll(ClipTime(0)); }, 2, [](bool) {}},
        {"releases a player", true, [](IMRVPlayer& other) { other.Close(); }, 1,
         [this, &open](bool) {
             IMRVPlayer third(Window(3), &m_group);
             EXPECT_TRUE(open(third));
         }},
    };
    for (const bool isSynchronised : {false, true}) {
        for (const Case& test : cases) {
            SCOPED_TRACE(std::string(test.name) + (isSynchronised ? ", synchronising" : ", seeking"));
            IMRVPlayer other(Window(2), &m_group);
            if (test.otherIsOpen) {
                ASSERT_TRUE(open(other));
            }
            m_player.Close();
            ASSERT_TRUE(open(m_player));
            m_player.Play();
            m_player.SetSpeed(kFast);
            const ActingListener listener(
                m_player, KXEvent::SourceStarted, [&] { test.action(other); }, true);
            const CKXTime target = ClipTime(1000);
            EXPECT_EQ(isSynchronised ? m_group.SetSync(nullptr, true) : m_group.SeekAll(target), kOk);
            EXPECT_EQ(listener.Heard(), test.starts);
            EXPECT_EQ(listener.Stuck(), 0u);
            test.check(isSynchronised);
            m_group.SetSync(nullptr, false);
        }
    }
}

// A subscriber may let go of the player that tells it of its end; the player then goes once the pass is done with it,
// on the group's thread, and leaves its slot.
TEST_F(Playback, MayBeReleasedByASubscriberToItsEnd)
{
    const Watchdog watchdog;
    AddFile(m_files, NumberedPackets(51), 0, 50);
    for (const int round : Span(1, 3)) {
        SCOPED_TRACE(round);
        Open(kFast);
        {
            const ActingListener listener(
                m_player, KXEvent::PlaybackEnded, [&] { m_player.Close(); }, false);
            m_player.Seek(nullptr);
            EXPECT_TRUE(WaitFor([&] { return listener.Heard() == 1; }));
        }
        // Both slots are free again.
        IMRVPlayer first(Window(2), &m_group), second(Window(3), &m_group);
        EXPECT_TRUE(WaitFor([&] { return first.OpenFileList(&m_files) == kOk; }));
        EXPECT_EQ(second.OpenFileList(&m_files), kOk);
    }
}

TEST_F(Playback, PlaysAListToItsEndOnceAndThenAgainFromASeekAndBackward)
{
    OpenThreeFiles();
    EXPECT_TRUE(ShowsNothing());
    EXPECT_EQ(Status(), kViewConnecting);
    CKXTimeRangeList ranges;
    m_player.GetTimeRanges(&ranges);
    EXPECT_EQ(ranges.Ranges().at(0).lengthMs, 6000);

    m_player.Seek(nullptr);
    ASSERT_TRUE(Ends());
    ExpectShown(Span(0, 149));
    EXPECT_EQ(Status(), kViewStopped);
    EXPECT_EQ(m_events.Count(KXEvent::SourceStarted), 3u);
    EXPECT_TRUE(ShowsNothing());
    EXPECT_EQ(m_events.Values(KXEvent::PlaybackEnded), Numbers{kOk});

    EXPECT_EQ(Seek(3000), kOk);
    ASSERT_TRUE(Ends(2));
    ExpectShown(Span(75, 149));

    m_player.SetDirection(kPlayBackward);
    ASSERT_TRUE(Ends(3));
    ExpectShown(Span(125, 0, -25));

    m_player.SetDirection(kPlayForward);
    ASSERT_TRUE(Ends(4));
    EXPECT_EQ(Seek(7000), kFailed);
}

TEST_F(Playback, ShowsEachFrameWhenItsSpeedMakesItDue)
{
    OpenThreeFiles(kStill, 1);
    m_player.Seek(nullptr);
    ExpectShown({0});

    int number = 0;
    for (const auto& [speed, intervalMs] : {std::pair{4, 250'000}, {-2, 2'000'000}, {1, 1'000'000}}) {
        // A new speed begins with the next frame.
        m_player.SetSpeed(speed);
        ExpectShown({++number});
        os::AdvanceClock(intervalMs * 3 / 4);
        EXPECT_TRUE(ShowsNothing()) << speed;
        os::AdvanceClock(intervalMs / 4 + 1);
        ExpectShown({++number});
    }
}

TEST_F(Playback, PausesStepsAndTurnsRound)
{
    OpenThreeFiles(kStill, 1);
    Seek(25 * kStill);
    ExpectShown({25});
    os::AdvanceClock(23 * kStill);
    ExpectShown(Span(26, 48));
    EXPECT_EQ(Status(), kViewPlaying);
    m_player.Pause();
    os::AdvanceClock(5'000'000);
    EXPECT_TRUE(ShowsNothing());
    EXPECT_EQ(Status(), kViewPaused);

    // The second step crosses into the next file, and stays paused there.
    for (const int number : {49, 50}) {
        m_player.SetHoldA();
        ExpectShown({number});
        EXPECT_TRUE(ShowsNothing());
        EXPECT_EQ(Status(), kViewPaused);
    }
    CKXTime time;
    m_player.GetCurrentTime(time);
    EXPECT_EQ(time, ClipTime(50 * kStill));

    m_player.Pause();
    ExpectShown({51});
    m_player.NextFile();
    ExpectShown({100});
    m_player.SetHoldB();
    ExpectShown({125});
    EXPECT_TRUE(ShowsNothing());

    // Backward only key frames show, and a step crosses into the file before.
    m_player.SetDirection(kPlayBackward);
    ExpectShown({125});
    for (const int number : {100, 75}) {
        m_player.SetHoldA();
        ExpectShown({number});
        EXPECT_TRUE(ShowsNothing());
        EXPECT_EQ(Status(), kViewPaused);
    }
}

TEST_F(Playback, MovesByFileAndByRatio)
{
    OpenThreeFiles(kStill, 1);
    m_player.SwitchFile(m_files.GetTail());
    ExpectShown({100});
    EXPECT_EQ(m_player.NextFile(), kFailed);
    m_player.PrevFile();
    ExpectShown({50});

    EXPECT_EQ(m_player.SeekRatio(1.5f), kFailed);
    EXPECT_EQ(m_player.SeekRatio(0.6f), kOk);
    ExpectShown({75});
    float progress = 0;
    EXPECT_EQ(m_player.GetProgress(progress), kOk);
    EXPECT_NEAR(progress, 0.6, 0.03);

    CKXFileDescList middle;
    middle.Add(std::make_unique<CKXFileDesc>(*m_files.GetNext(m_files.GetHead())));
    m_player.RemoveFileList(&middle);
    ExpectShown({100});
    m_player.PrevFile();
    ExpectShown({0});
    m_player.AddFileList(&middle);
    m_player.NextFile();
    ExpectShown({50});
}

TEST_F(Playback, EachModeDecidesWhatFollowsAFile)
{
    OpenThreeFiles();
    m_player.SetPlayMode(kPlayOneFile);
    Seek(2000);
    ASSERT_TRUE(Ends());
    ExpectShown(Span(50, 99));

    for (const auto& [mode, expected] : {std::pair{kPlayRepeatFile, Span(100, 149) + Span(100, 110)},
                                         {kPlayRepeatList, Span(100, 149) + Span(0, 10)}}) {
        m_player.Stop();
        m_stage.GetShow(0).ForgetShown();
        m_player.Play();
        m_player.SetPlayMode(mode);
        Seek(4000);
        EXPECT_EQ(FirstShown(expected.size()), expected) << mode;
    }
    EXPECT_EQ(m_events.Count(KXEvent::PlaybackEnded), 1u);
}

TEST_F(Playback, PassesOverAMissingFileAndEndsWithTheErrorOfTheLast)
{
    const Packets packets = NumberedPackets(201);
    for (const int first : {0, 50, 100, 150})
        AddFile(m_files, packets, first, first + 50).m_uri += first % 100 ? ".gone" : "";
    Open(kFast);
    m_player.Seek(nullptr);
    ASSERT_TRUE(Ends());
    ExpectShown(Span(0, 49) + Span(100, 149));
    EXPECT_EQ(m_events.Values(KXEvent::PlaybackEnded), Numbers{kWrongState});
}

TEST_F(Playback, HoldsAbout300FramesOfALongFileInEitherWayOfOpeningIt)
{
    const std::string uri = AddFile(m_files, NumberedPackets(400), 0, 399).m_uri;
    for (const bool byUrl : {false, true}) {
        m_player.Close();
        const size_t before = m_events.Count(KXEvent::PacketReceived);
        const auto read = [&] { return m_events.Count(KXEvent::PacketReceived) - before; };
        const size_t view = m_stage.ShowCount();
        byUrl ? m_player.OpenFile(uri.c_str()) : m_player.OpenFileList(&m_files);
        // Before the play: a file opened by its URL starts at once, and at the normal speed.
        m_player.SetSpeed(-1000);
        m_player.Play();
        m_player.Seek(nullptr);
        ExpectShown({0}, view);
        m_player.Pause();
        // A file that is opened by its URL is read before the view listens.
        if (!byUrl) {
            EXPECT_TRUE(WaitFor([&] { return read() > 300; }));
        }
        EXPECT_TRUE(Stays([&] { return read() < 310; }));
        const size_t held = read();

        m_player.SetSpeed(kFast);
        m_player.Resume();
        ExpectShown(Span(1, 398), view);
        EXPECT_GE(read() - held, 90u);
    }
}

TEST_F(Playback, TheLastFileOfADeviceEndsWhereTheDeviceEndsItAndIsSilentWhenFast)
{
    const Packets packets = NumberedPackets(26);
    const Packets sound = TonePackets(kCodecG711A);
    Describe(m_files, "cam://host/file", ClipTime(0), ClipTime(1000));
    Open(1);
    m_player.EnableAudio(true);
    m_player.Seek(nullptr);
    EXPECT_EQ(m_player.SeekRatio(0.5f), kFailed);
    EXPECT_EQ(m_player.Seek(nullptr), kOk);

    Camera& device = m_stage.GetCamera(0);
    for (const KXPtr<CPacket>& packet : {packets[0], sound[0], packets[1]})
        device.Send(packet);
    ExpectShown({0, 1});
    m_player.SetSpeed(kFast);
    device.Send(sound[1]);
    device.Send(packets, 2, 24);
    ExpectShown(Span(2, 24));
    EXPECT_TRUE(Stays([&] { return Status() == kViewPlaying; }, 150ms)) << "the file may still be growing";
    // Its last frame is 40 ms before the file's end.
    device.Emit(KXEvent::EndOfFile);
    EXPECT_TRUE(Ends());
    EXPECT_EQ(m_stage.Heard(), Payloads({sound[0]}));
}

TEST_F(Playback, TheLastFileOfADeviceEndsAtItsTimeUntold)
{
    const Packets packets = NumberedPackets(26);
    Describe(m_files, "cam://host/file", ClipTime(0), ClipTime(1000));
    Open(kFast);
    m_player.Seek(nullptr);
    m_stage.GetCamera(0).Send(packets, 0, 24);
    ExpectShown(Span(0, 24));
    // The frame at the file's end time ends the play; whether it is drawn before the end is a race of the show.
    m_stage.GetCamera(0).Send(packets[25]);
    EXPECT_TRUE(Ends());
}

TEST_F(Playback, AViewThatStartedHiddenGetsItsDecoderLater)
{
    const Packets packets = NumberedPackets(2);
    Describe(m_files, "cam://host/file", ClipTime(0), ClipTime(9000));
    m_player.OpenFileList(&m_files);
    m_player.EnableVideoOutput(false);
    m_player.Play();
    m_player.Seek(nullptr);
    m_player.EnableVideoOutput(true);
    m_stage.GetCamera(0).Send(packets, 0, 1);
    ExpectShown({0, 1});
}

TEST_F(Playback, SynchronisedViewsOfDifferentFrameRatesStayTogether)
{
    // The second view's recording begins later, and has a frame for every second one of the first.
    AddFile(m_files, NumberedPackets(51, kStill), 0, 50);
    Open(1);
    const Packets sparse = NumberedPackets(51);
    for (const int number : Span(0, 50))
        sparse[number]->ReplaceTime(ClipTime(2'000'000 * (number + 1)));
    CKXFileDescList otherFiles;
    AddFile(otherFiles, sparse, 0, 50);
    IMRVPlayer other(Window(2), &m_group);
    other.OpenFileList(&otherFiles);
    other.Play();

    m_group.SetSync(nullptr, true);
    // From the moment that the start returns: a pass of the group that began before it judges its frames by the clock
    // as the start leaves it.
    EXPECT_TRUE(m_group.IsAhead(sparse[0]->GetTime(), true));
    ExpectShown({0});
    for (const int number : Span(1, 6)) {
        EXPECT_TRUE(ShowsNothing(1)) << number;
        os::AdvanceClock(1'000'000);
        ExpectShown({number});
        if (number % 2 == 0)
            ExpectShown({number / 2 - 1}, 1);
    }

    m_group.Pause();
    os::AdvanceClock(5'000'000);
    EXPECT_TRUE(ShowsNothing(0) && ShowsNothing(1));
    // A step shows its frame while the clock stands still.
    m_player.SetHoldA();
    ExpectShown({7});
    EXPECT_TRUE(ShowsNothing(0) && ShowsNothing(1));
    m_group.SeekAll(ClipTime(25'000'000));
    ExpectShown({25});
    EXPECT_EQ(m_group.GetFlags(), KX_Bit(kPlayerOpened) | KX_Bit(kPlayerSynchronised));
}

// The second view's recording begins 25 frames later. Synchronised, both views show the same moment from where the
// panel starts, and again from where every view is sought to: the group's time, not a place in each file.
TEST_F(Playback, SynchronisedViewsOfRecordingsThatBeginApartShowTheSameMomentAfterASeek)
{
    constexpr int kLater = 25;
    AddFile(m_files, NumberedPackets(101, kStill), 0, 100);
    Open(1);
    Packets later = NumberedPackets(101, kStill);
    for (const int number : Span(0, 100))
        later[number]->ReplaceTime(ClipTime(kStill * (number + kLater)));
    CKXFileDescList otherFiles;
    AddFile(otherFiles, later, 0, 100);
    IMRVPlayer other(Window(2), &m_group);
    other.OpenFileList(&otherFiles);
    other.Play();

    const auto expectTogetherFrom = [&](int number) {
        ExpectShown({number});
        ExpectShown({number - kLater}, 1);
        for (const int next : Span(number + 1, number + 2)) {
            EXPECT_TRUE(ShowsNothing(0) && ShowsNothing(1)) << next;
            os::AdvanceClock(kStill);
            ExpectShown({next});
            ExpectShown({next - kLater}, 1);
        }
    };
    const CKXTime start = ClipTime(25 * kStill);
    m_group.SetSync(&start, true);
    expectTogetherFrom(25);
    m_group.SeekAll(ClipTime(75 * kStill));
    expectTogetherFrom(75);
}

TEST_F(Playback, AViewPausedAloneInASynchronisedPanelStandsStillWhileTheOthersPlayOn)
{
    OpenThreeFiles(kStill, 1);
    CKXFileDescList otherFiles;
    AddFile(otherFiles, NumberedPackets(51, kStill), 0, 50);
    IMRVPlayer other(Window(2), &m_group);
    other.OpenFileList(&otherFiles);
    other.Play();
    m_group.SetSync(nullptr, true);
    ExpectShown({0});
    ExpectShown({0}, 1);

    m_player.Pause();
    EXPECT_EQ(Status(), kViewPaused);
    for (const int number : Span(1, 3)) {
        os::AdvanceClock(kStill);
        ExpectShown({number}, 1);
        EXPECT_TRUE(ShowsNothing(0)) << number;
    }
    m_player.SetHoldA();
    ExpectShown({1});
    EXPECT_TRUE(ShowsNothing(0));

    // It goes on from where it stands.
    m_player.Resume();
    EXPECT_TRUE(WaitFor([&] {
        os::AdvanceClock(kStill / 10);
        return !Shown().empty();
    }));
    EXPECT_EQ(Shown().front(), 2);

    // The group's pause resumes a view that is paused by itself, and yet the view stands still with the others.
    m_player.Pause();
    m_group.Pause();
    EXPECT_EQ(Status(), kViewPaused);
    m_stage.GetShow(0).ForgetShown();
    os::AdvanceClock(5 * kStill);
    EXPECT_TRUE(ShowsNothing(0));
}

TEST_F(Playback, SynchronisedViewsPlayBackwardTogether)
{
    // Backward only key frames show: the first view's are 25 000 s apart, and the second's half as far.
    AddFile(m_files, NumberedPackets(76, kStill), 0, 75);
    Open(1);
    CKXFileDescList otherFiles;
    AddFile(otherFiles, NumberedPackets(151, kStill / 2), 0, 150);
    IMRVPlayer other(Window(2), &m_group);
    other.OpenFileList(&otherFiles);
    other.Play();
    const CKXTime start = ClipTime(50 * kStill);
    m_group.SetSync(&start, true);
    ExpectShown({50});
    ExpectShown({100}, 1);

    m_group.SetDirection(kPlayBackward);
    ExpectShown({50});
    ExpectShown({100}, 1);
    for (const int number : Span(75, 0, -25)) {
        EXPECT_TRUE(ShowsNothing(0) && ShowsNothing(1)) << number;
        os::AdvanceClock(25 * kStill / 2);
        ExpectShown({number}, 1);
        if (number % 50 == 0)
            ExpectShown({number / 2});
    }
    EXPECT_TRUE(Ends());
}

TEST_F(Playback, RecordsWhatItPlaysAcrossItsFiles)
{
    OpenThreeFiles();
    const std::string url = "filew://local/type=rec&format=kvr&pathname=" + LocalPath(m_folder.Path("copy"));
    ASSERT_EQ(m_player.StartRecord((url + "&filename=a.kvr").c_str(), nullptr, nullptr), kOk);
    Seek(1000);
    ASSERT_TRUE(Ends());
    m_player.StopRecord();

    const Packets packets = NumberedPackets();
    EXPECT_TRUE(ReadText(m_folder.Path("copy/a.kvr")) == Frames({packets.begin() + 25, packets.end()}));
    EXPECT_EQ(m_events.Values(KXEvent::RecordFileClosed), Numbers{kOk});
}

TEST_F(Playback, ASynchronisedViewWaitsForAStalledOneForASecondAndAHalf)
{
    OpenThreeFiles(40, 1);
    CKXFileDescList otherFiles;
    Describe(otherFiles, "cam://host/file", ClipTime(0), ClipTime(9000));
    IMRVPlayer other(Window(2), &m_group);
    other.OpenFileList(&otherFiles);
    other.Play();

    const uint64_t start = KX_GetTickMs();
    m_group.SetSync(nullptr, true);
    EXPECT_TRUE(WaitFor([&] { return Shown().size() > 3; }));
    EXPECT_GE(KX_GetTickMs() - start, 1500u);
}

TEST_F(Playback, AGroupHasItsSlotsAndMayGoBeforeItsPlayers)
{
    auto group = std::make_unique<IMRVFilePlayerThread>(1);
    IMRVPlayer first(Window(2), group.get()), second(Window(3), group.get());
    AddFile(m_files, NumberedPackets(51), 0, 50);
    EXPECT_EQ(first.OpenFileList(&m_files), kOk);
    EXPECT_EQ(second.OpenFileList(&m_files), kFailed);
    EXPECT_EQ(group->RemovePlayer(m_group.CreatePlayer().Get()), kNotFound);
    first.Close();
    EXPECT_EQ(second.OpenFileList(&m_files), kOk);

    second.Play();
    second.Seek(nullptr);
    group.reset();
    EXPECT_EQ(second.Seek(nullptr), kWrongState);
}

// The group may go while its players are released and called on other threads: each either leaves its slot before
// the group goes or finds it gone, and one that somebody still holds plays no more.
TEST_F(Playback, AGroupMayGoWhileItsPlayersAreReleasedAndCalledOnOtherThreads)
{
    const Watchdog watchdog;
    AddFile(m_files, NumberedPackets(51, kStill), 0, 50);
    constexpr int kPlayers = 4;
    for (const int round : Span(1, 30)) {
        SCOPED_TRACE(round);
        auto group = std::make_unique<IMRVFilePlayerThread>(kPlayers);
        std::vector<std::unique_ptr<IMRVPlayer>> players;
        for (const int number : Span(1, kPlayers)) {
            players.push_back(std::make_unique<IMRVPlayer>(Window(10 + number), group.get()));
            ASSERT_EQ(players.back()->OpenFileList(&m_files), kOk);
            ASSERT_EQ(players.back()->Play(), kOk);
        }
        group->SetSync(nullptr, true);

        std::vector<std::function<void()>> actions{[&] { group.reset(); }};
        for (const int index : Span(0, kPlayers - 1)) {
            actions.push_back([&, index] {
                IMRVPlayer& player = *players[index];
                int status = 0, unused = 0;
                for (const int call : Span(1, 20)) {
                    player.GetState(status, unused, unused, unused);
                    if (call % 5 == 0)
                        player.Pause();
                }
                // Half of them are let go of as the group goes, and the others are still held after it.
                if (index % 2 == 0)
                    player.Close();
            });
        }
        Together(actions);
        for (const std::unique_ptr<IMRVPlayer>& player : players)
            EXPECT_NE(player->Seek(nullptr), kOk);
    }
}

TEST_F(Playback, BackwardPlayFeedsAMarkedKeyFrameAgainForEachFrameThatNeedsIt)
{
    Describe(m_files, "cam://host/file", ClipTime(0), ClipTime(9000));
    const KXPtr<IMRVFileReader> reader = KXMake<IMRVFileReader>();
    reader->OpenFile(m_files.GetHead());
    reader->Start();
    constexpr int kMarkedH264 = 20;
    const Packets packets = NumberedPackets(5);
    const int kinds[] = {kFrameKey, kFramePredicted, kFrameDevice9, kFrameDevice9, kFrameKey};
    for (const int number : Span(0, 4)) {
        packets[number]->InitHeader(kinds[number]);
        packets[number]->SetMediaType(kMarkedH264);
    }
    m_stage.GetCamera(0).Send(packets, 0, 4);
    m_stage.GetCamera(0).Emit(KXEvent::EndOfFile);

    MRVPendingFrames pending;
    std::string fed;
    for (auto fetch = MRVPendingFrames::Fetch::Skipped; fetch != MRVPendingFrames::Fetch::Starved;) {
        if ((fetch = pending.ReadNext(*reader, false)) != MRVPendingFrames::Fetch::Ready)
            continue;
        fed += pending.IsCurrentKept() ? " hidden" : " shown";
        const KXPtr<CPacket> frame = pending.Take();
        fed += std::to_string(std::find(packets.begin(), packets.end(), frame) - packets.begin());
        pending.RefeedKeptAfter(*frame);
    }
    EXPECT_EQ(fed, " hidden0 shown2 hidden0 shown3 hidden0 shown4");
}
