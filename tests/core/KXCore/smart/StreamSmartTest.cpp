#include "KXCodec/CodecModule.h"
#include "KXCore/smart/MRVStreamSmart.h"
#include "KXCore/smart/SnapshotRecords.h"
#include "KXMedia/KXMsg.h"
#include "kxbase/KXThread.h"
#include "support/Clip.h"
#include "support/Crowd.h"
#include "support/Engine.h"
#include "support/Platform.h"
#include "support/Process.h"
#include "support/SmartPackets.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace test::smart;

namespace {

constexpr char kUrl[] = "zuta://camera/mode=smart&idc=1";
constexpr Box kWhole{0, 0, 8192, 8192};

class FakeSmartStream final : public IKXStreamSmart {
public:
    const char* GetType() const override { return "zuta"; }
    int SetUrl(const CKXUrl& newUrl) override { return url.Copy(newUrl); }
    int Start() override
    {
        isStarted = startResult == kOk;
        return startResult;
    }
    int Stop() override
    {
        isStarted = false;
        return kOk;
    }
    void Deliver(const std::vector<Section>& sections) { Deliver(*Packet(sections)); }
    void Deliver(CPacket& packet) { Emit(KXEvent::PacketReceived, &packet); }

    CKXUrl url;
    int startResult = kOk;
    bool isStarted = false;
};

KXPtr<FakeSmartStream> g_stream;

int GetFakeModule(KXModuleOps* ops)
{
    return KX_FillModuleOps(ops, {.createInterface = [](const char* name, const char* url) -> KXPtr<IKXInterface> {
                                const bool isOurs = std::string_view(name) == IKXStreamSmart::kName &&
                                                    std::string_view(url).starts_with("zuta");
                                return isOurs ? g_stream : nullptr;
                            }});
}

std::string Jpeg(const std::string& filter)
{
    return test::ReadText(test::Clip("-f lavfi -i " + test::Quote(filter) + " -frames:v 1 -pix_fmt yuvj420p", "jpg"));
}

// The size of a JPEG and the channels that are bright on average, by ffmpeg: "64,48 R".
std::string Describe(const CPacket& jpeg)
{
    const test::TempFolder folder;
    const std::string path = folder.Path("cut.jpg");
    test::WriteBytes(path, jpeg.Payload());
    const std::string pixel = test::Run("ffmpeg -v error -i " + path + " -vf scale=1:1 -f rawvideo -pix_fmt rgb24 -");
    std::string description = test::Probe(path, "stream=width,height") + " ";
    for (size_t channel = 0; channel < 3; ++channel) {
        const uint8_t level = uint8_t(pixel.at(channel));
        description += level > 220 ? std::string(1, "RGB"[channel]) : level < 35 ? "" : "?";
    }
    return description;
}

class StreamSmart : public testing::Test {
protected:
    struct Result {
        KXPtr<IKXSmartFrame> frame;
        SmartKind kind;
        std::string host;
    };

    StreamSmart() { g_stream = KXMake<FakeSmartStream>(); }
    ~StreamSmart() override
    {
        m_receiver.reset();
        g_stream.Reset();
    }

    void Start(bool decode = true)
    {
        m_receiver = std::make_unique<IMRVStreamSmart>(decode);
        ASSERT_EQ(m_receiver->Open(kUrl, "admin", "secret"), kOk);
        m_receiver->Connect(this, KXCallback<&StreamSmart::OnEvent>);
        ASSERT_EQ(m_receiver->Start(), kOk);
    }

    void OnEvent(void*, KXEvent code, void* data, intptr_t param)
    {
        if (code == KXEvent::PacketReceived) {
            ++m_packets;
            return;
        }
        const auto& message = *reinterpret_cast<const CKXMsg*>(param);
        CKXGuard guard(m_lock);
        m_results.push_back({KXRetain(static_cast<IKXSmartFrame*>(data)), SmartKind(message.GetValue()),
                             message.Extra<CKXUrl>()->Host()});
    }

    std::vector<Result> Results()
    {
        CKXGuard guard(m_lock);
        return m_results;
    }

    Result ResultOf(const std::vector<Section>& sections)
    {
        const size_t index = Results().size();
        g_stream->Deliver(sections);
        EXPECT_TRUE(test::WaitFor([&] { return Results().size() > index; }));
        return Results().at(index);
    }

    test::Engine m_engine{{{"KXCodec", KXCodec_GetModuleOps}, {"Fake", GetFakeModule}}};
    CKXMutex m_lock;
    std::vector<Result> m_results;
    std::atomic<int> m_packets = 0;
    std::unique_ptr<IMRVStreamSmart> m_receiver;
};

TEST_F(StreamSmart, OpensStartsAndStopsOnlyInOrder)
{
    IMRVStreamSmart receiver(true);
    EXPECT_EQ(receiver.Start(), kWrongState);
    EXPECT_EQ(receiver.Open("no url", "", ""), kConnectFailed);
    EXPECT_EQ(receiver.Open("rtsp://camera/", nullptr, nullptr), kNotSupported);
    ASSERT_EQ(receiver.Open(kUrl, "admin", "secret"), kOk);
    EXPECT_EQ(g_stream->url.Full(), "zuta://admin:secret@camera/mode=smart&idc=1");
    EXPECT_EQ(receiver.Open(kUrl, "", ""), kWrongState);

    g_stream->startResult = kBadArgument;
    EXPECT_EQ(receiver.Start(), kBadArgument);
    EXPECT_EQ(receiver.Stop(), kWrongState);
    g_stream->startResult = kOk;
    EXPECT_EQ(receiver.Start(), kOk);
    EXPECT_EQ(receiver.Start(), kWrongState);
    EXPECT_TRUE(g_stream->isStarted);
    receiver.Close();
    EXPECT_FALSE(g_stream->isStarted);
    EXPECT_EQ(g_stream->GetRefCount(), 1);
}

TEST_F(StreamSmart, CutsEachObjectOutOfTheFramePictureInItsColourAndTime)
{
    const std::string scene = Jpeg("color=white:s=512x256,drawbox=32:32:112:80:red:fill,"
                                   "drawbox=192:64:80:144:lime:fill,drawbox=320:128:192:128:blue:fill");
    // 16 units are a pixel across, and 32 down.
    const auto human = [](int id, Box pixels) {
        return Object(id, {pixels.left * 16, pixels.top * 32, pixels.right * 16, pixels.bottom * 32});
    };
    Start();
    const Result result = ResultOf(
        {{kFrame, {Item(kPicture, JpegFrame(scene, 512, 256, kPackedTime + 7, 250))}},
         {kHumans, {human(1, {32, 32, 128, 96}), human(2, {194, 66, 262, 198}), human(3, {320, 128, 512, 256})}}});

    EXPECT_EQ(result.kind, SmartKind::HumanShape);
    EXPECT_EQ(result.host, "camera");
    const char* const expected[] = {"96,64 R", "64,128 G", "168,104 B"};
    for (int index = 0; index < 3; ++index) {
        const IKXSmartHumanShape& shape = *result.frame->GetHumanShape(index);
        ASSERT_TRUE(shape.picture);
        EXPECT_FALSE(shape.hasOwnPicture);
        EXPECT_EQ(Describe(*shape.picture), expected[index]);
        EXPECT_EQ(shape.picture->GetTime(), CKXTime::FromFields(2024, 3, 5, 10, 0, 7, 250));
    }
}

TEST_F(StreamSmart, DecodesOwnPicturesInsteadOfTheFramePictureAndSurvivesABrokenOne)
{
    const std::string small = JpegFrame(Jpeg("color=red:s=32x48"), 32, 48);
    const std::string large = JpegFrame(Jpeg("color=blue:s=64x96"), 64, 96);
    Start();
    const Result result = ResultOf({{kFrame, {Item(kPicture, large)}},
                                    {kFaces,
                                     {Object(1, kWhole, {Item(kPicture, JpegFrame("no picture", 32, 48))}),
                                      Object(2, kWhole, {Item(kPicture, small), Item(kSecondPicture, large)})}},
                                    {kVehicles, {Object(3, kWhole)}}});

    EXPECT_EQ(result.kind, SmartKind::VehicleShape);
    EXPECT_FALSE(result.frame->DecodedPicture());
    EXPECT_FALSE(result.frame->GetFace(0)->cropPicture);
    EXPECT_FALSE(result.frame->GetVehicleShape(0)->picture);
    const IKXSmartFace& face = *result.frame->GetFace(1);
    ASSERT_TRUE(face.cropPicture && face.decodedSecondPicture);
    EXPECT_EQ(face.cropPicture->Width(), 32);
    EXPECT_EQ(face.decodedSecondPicture->Width(), 64);
    EXPECT_EQ(AsText(face.picture->Frame()), small);

    EXPECT_EQ(ResultOf({{kFaces, {Object(1, kWhole)}}, {kPlates, {Plate(2, kWhole)}}}).kind, SmartKind::LicensePlate);
    EXPECT_EQ(ResultOf({}).kind, SmartKind::Face);
}

TEST_F(StreamSmart, DecodesNoPictureThatIsLargerThanAScreenNeeds)
{
    Start();
    const std::string wider = JpegFrame(Jpeg("color=red:s=8200x16"), 8200, 16);
    EXPECT_FALSE(ResultOf({{kFrame, {Item(kPicture, wider)}}}).frame->DecodedPicture());
    const Result widest = ResultOf({{kFrame, {Item(kPicture, JpegFrame(Jpeg("color=red:s=8192x16"), 8192, 16))}}});
    ASSERT_TRUE(widest.frame->DecodedPicture());
    EXPECT_EQ(widest.frame->DecodedPicture()->Width(), 8192);
}

// A few kilobytes claim a cut or a decoded picture each; what no camera sends is refused, not paid for.
TEST_F(StreamSmart, APacketThatClaimsManyPicturesCostsWhatItsPicturesHold)
{
    constexpr int kObjects = 300;
    // Far below what the claims would cost, and above what a sanitizer adds to the decoder's own pictures.
    constexpr size_t kMemoryBound = 384 << 20;
    constexpr auto kTimeBound = std::chrono::seconds(2);
    constexpr int kLoadSpread = 3;
    const std::string frame = JpegFrame(Jpeg("color=white:s=1280x720"), 1280, 720);
    const std::string claimsLarge = JpegFrame(Jpeg("color=red:s=2048x2048"), 2048, 2048);
    const std::string cut = Object(1, kWhole);
    const std::string ownPicture = Object(1, kWhole, {Item(kPicture, claimsLarge)});
    Start();

    const struct {
        const char* name;
        std::function<std::vector<Section>(int objects)> sections;
        SmartKind kind;
        // The pictures that are decoded of such a packet: two of the largest pictures to decode are eight of these.
        int paidFor;
    } cases[] = {
        {"full-frame cuts",
         [&](int objects) {
             return std::vector<Section>{{kFrame, {Item(kPicture, frame)}},
                                         {kHumans, std::vector<std::string>(objects, cut)}};
         },
         SmartKind::HumanShape, kSmartCutPictures},
        {"own pictures",
         [&](int objects) {
             return std::vector<Section>{{kVehicles, std::vector<std::string>(objects, ownPicture)}};
         },
         SmartKind::VehicleShape, 8},
    };
    for (const auto& [name, sections, kind, paidFor] : cases) {
        SCOPED_TRACE(name);
        // Judged beside a packet of just the objects whose pictures are decoded, which a busy machine slows as well.
        const auto paidStart = std::chrono::steady_clock::now();
        ResultOf(sections(paidFor));
        const auto paidTime = std::chrono::steady_clock::now() - paidStart;
        const size_t memoryBefore = test::platform::PeakMemory();
        const auto start = std::chrono::steady_clock::now();
        const Result result = ResultOf(sections(kObjects));
        // The rest of the packet's work is slowed as much, and with claims paid for, costs seconds more.
        EXPECT_LT(std::chrono::steady_clock::now() - start, kLoadSpread * paidTime + kTimeBound)
            << "a packet of " << paidFor << " took "
            << std::chrono::duration_cast<std::chrono::milliseconds>(paidTime).count() << " ms";
        EXPECT_LT(test::platform::PeakMemory() - memoryBefore, kMemoryBound);

        ASSERT_EQ(result.frame->GetCount(kind), kObjects);
        int pictures = 0;
        for (const auto& object : result.frame->GetObjects(kind))
            pictures += object->cropPicture ? 1 : 0;
        EXPECT_GE(pictures, 1);
        EXPECT_LE(pictures, paidFor);
    }
}

TEST_F(StreamSmart, WithoutDecodingOnlyPassesPacketsOn)
{
    Start(false);
    g_stream->Deliver({{kFaces, {Object(1, kWhole)}}});
    EXPECT_EQ(m_packets, 1);
    EXPECT_TRUE(test::Stays([&] { return Results().empty(); }));
}

TEST_F(StreamSmart, AnEleventhWaitingPacketPushesOutTheTen)
{
    // While the receiver passes a packet on, the pool can take one more at the most: its result has to wait.
    const KXSignalCallback flood = [](void* isDone, void*, KXEvent, void*, intptr_t) {
        if (static_cast<std::atomic<bool>*>(isDone)->exchange(true))
            return 0;
        for (int id = 1; id <= 13; ++id)
            g_stream->Deliver({{kFaces, {Object(id, kWhole)}}});
        return 0;
    };
    std::atomic<bool> isDone = false;
    Start();
    m_receiver->Connect(&isDone, flood);
    g_stream->Deliver({{kFaces, {Object(0, kWhole)}}});

    EXPECT_TRUE(test::WaitFor([&] { return !Results().empty() && Results().back().frame->GetFace(0)->GetId() == 13; }));
    m_receiver->Stop();
    EXPECT_EQ(m_packets, 14);
    EXPECT_EQ(Results().size(), 4u);
}

// A view alone owns its receiver, which is not counted: this holder stands for the view.
struct HeldReceiver final : IKXRef {
    int Connect(void* user, KXSignalCallback callback) { return receiver.Connect(user, callback); }
    int Disconnect(void* user, KXSignalCallback callback) { return receiver.Disconnect(user, callback); }

    IMRVStreamSmart receiver{true};
};

thread_local bool t_isStreamThread = false;

// The receiver passes packets on, on the stream's thread, and tells results on the decoder pool's, with no lock held:
// a subscriber may leave or subscribe another in either, while others come and go, and the view destroys it.
TEST_F(StreamSmart, ACallbackMayLeaveOrJoinWhileOthersComeAndGoAndTheViewDestroysIt)
{
    // Its operations are for the view's thread, so a release in a callback is never the last: the view's is.
    KXPtr<HeldReceiver> view;
    test::Crowd<HeldReceiver>{.make =
                                  [&](int) {
                                      view = KXMake<HeldReceiver>();
                                      EXPECT_EQ(view->receiver.Open(kUrl, "admin", "secret"), kOk);
                                      return view;
                                  },
                              .start = [](HeldReceiver& held, int) { ASSERT_EQ(held.receiver.Start(), kOk); },
                              .drive =
                                  [](HeldReceiver*, const std::atomic<bool>& hasActed) {
                                      t_isStreamThread = true;
                                      while (!hasActed)
                                          g_stream->Deliver({{kFaces, {Object(1, kWhole)}}});
                                  },
                              // While results wait for this very call.
                              .inCall =
                                  [](HeldReceiver& held, int round) {
                                      if (t_isStreamThread && round % 2 == 0) {
                                          EXPECT_EQ(held.receiver.Stop(), kOk);
                                      }
                                  },
                              .check = [&](int) { view.Reset(); }}
        .Run();
    EXPECT_FALSE(g_stream->isStarted);
    EXPECT_EQ(g_stream->GetRefCount(), 1);
}

// A packet tells its count only as its AddRef and Release return it.
int Holders(CPacket& packet)
{
    packet.AddRef();
    return packet.Release();
}

// Other subscribers come and go while the stream's thread runs; in the rounds that want it, the view destroys the
// receiver from its own thread once the stopping callback waits for that. Returns once both threads have ended.
template <class Subscriber>
void ComeAndGoWhileItStops(std::unique_ptr<IMRVStreamSmart>& receiver, Subscriber& stopper, std::thread& stream)
{
    constexpr int kTurns = 10;
    std::thread others([&] {
        const KXSignalCallback hears = [](void*, void*, KXEvent, void*, intptr_t) { return 0; };
        for (int turn = 0; turn < kTurns; ++turn) {
            receiver->Connect(&turn, hears);
            receiver->Disconnect(&turn, hears);
        }
    });
    if (stopper.viewDestroys) {
        EXPECT_TRUE(test::WaitFor([&] { return stopper.wantsDestroy.load(); }));
        others.join();
        stopper.isDestroying = true;
        IMRVStreamSmart_Destroy(std::move(receiver));
    }
    stream.join();
    if (others.joinable())
        others.join();
}

// Stops the receiver in the stream's call of the second packet, once the result of that packet waits for the call.
struct Stopper {
    void OnEvent(void*, KXEvent code, void* data, intptr_t)
    {
        if (code == KXEvent::SmartResult) {
            ++(hasStopped ? resultsAfterStop : results);
            return;
        }
        ++packets;
        if (results == 0 || hasStopped)
            return;
        // The pass may have told this packet's result before the stream's call came to tell the packet itself: then
        // nothing waits for this emission, and the next packet is tried.
        if (results == packets)
            return;
        // The frame of the packet holds it as well once the decoder pool has taken it: from there the pass only
        // waits for this emission to tell its result.
        auto* packet = static_cast<CPacket*>(data);
        EXPECT_TRUE(test::WaitFor([&] { return Holders(*packet) > kHoldersBeforeThePass; }));
        EXPECT_EQ(receiver->Stop(), kOk);
        hasStopped = true;
        if (!viewDestroys)
            return;
        wantsDestroy = true;
        EXPECT_TRUE(test::WaitFor([&] { return isDestroying.load(); }));
    }

    // Its delivery and the decode list.
    static constexpr int kHoldersBeforeThePass = 2;

    IMRVStreamSmart* receiver = nullptr;
    bool viewDestroys = false;
    std::atomic<int> packets = 0;
    std::atomic<int> results = 0;
    std::atomic<int> resultsAfterStop = 0;
    std::atomic<bool> hasStopped = false;
    std::atomic<bool> wantsDestroy = false;
    std::atomic<bool> isDestroying = false;
};

// A result waits for the receiver's emission on the stream's thread, as emissions never overlap: a subscriber that
// stops the receiver there waits for no result, which is then never told, while others come and go. The view may
// destroy it meanwhile, from its own thread, and that waits for the result's pass.
TEST_F(StreamSmart, ACallbackStopsItWhileAResultWaitsForTheCallAndTheViewMayDestroyIt)
{
    constexpr int kRounds = 20;
    const test::Watchdog watchdog;
    const int threadsBefore = CKXThread::GetCount();
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        auto receiver = std::make_unique<IMRVStreamSmart>(true);
        Stopper stopper{.receiver = receiver.get(), .viewDestroys = round % 2 == 1};
        ASSERT_EQ(receiver->Open(kUrl, "admin", "secret"), kOk);
        receiver->Connect(&stopper, KXCallback<&Stopper::OnEvent>);
        ASSERT_EQ(receiver->Start(), kOk);

        std::thread stream([&] {
            while (!stopper.hasStopped) {
                const int told = stopper.results;
                g_stream->Deliver({{kFaces, {Object(1, kWhole)}}});
                EXPECT_TRUE(test::WaitFor([&] { return stopper.results > told || stopper.hasStopped; }));
            }
        });
        ComeAndGoWhileItStops(receiver, stopper, stream);
        // The pass that waited has let go of the decoder by itself.
        EXPECT_TRUE(test::ThreadsEndTo(threadsBefore));
        IMRVStreamSmart_Destroy(std::move(receiver));

        // Every packet's result but the last's, which waited for the call that stopped it.
        EXPECT_GE(stopper.results, 1);
        EXPECT_EQ(stopper.packets, stopper.results + 1);
        EXPECT_EQ(stopper.resultsAfterStop, 0);
        EXPECT_FALSE(g_stream->isStarted);
        EXPECT_EQ(g_stream->GetRefCount(), 1);
        if (HasFailure())
            return;
    }
}

// Stops the receiver in its first result, once the stream's call of the next packet has queued it: from there that
// call only waits for this emission to pass the packet on.
struct ResultStopper {
    void OnEvent(void*, KXEvent code, void*, intptr_t)
    {
        if (code != KXEvent::SmartResult) {
            ++(hasStopped ? packetsAfterStop : packets);
            return;
        }
        ++(hasStopped ? resultsAfterStop : results);
        if (hasStopped)
            return;
        isInResult = true;
        EXPECT_TRUE(test::WaitFor([&] {
            CPacket* const packet = waiting;
            return packet && Holders(*packet) > kHoldersBeforeTheCall;
        }));
        EXPECT_EQ(receiver->Stop(), kOk);
        hasStopped = true;
        if (!viewDestroys)
            return;
        wantsDestroy = true;
        EXPECT_TRUE(test::WaitFor([&] { return isDestroying.load(); }));
    }

    // The stream's own.
    static constexpr int kHoldersBeforeTheCall = 1;

    IMRVStreamSmart* receiver = nullptr;
    bool viewDestroys = false;
    std::atomic<CPacket*> waiting = nullptr;
    std::atomic<int> packets = 0;
    std::atomic<int> packetsAfterStop = 0;
    std::atomic<int> results = 0;
    std::atomic<int> resultsAfterStop = 0;
    std::atomic<bool> isInResult = false;
    std::atomic<bool> hasStopped = false;
    std::atomic<bool> wantsDestroy = false;
    std::atomic<bool> isDestroying = false;
};

// The stream's next call waits for the emission of a result: a subscriber that stops the receiver there waits for no
// call of the stream, which then tells nothing, while others come and go. The view may destroy it meanwhile, from its
// own thread, and that waits until no call of the receiver runs.
TEST_F(StreamSmart, AResultCallbackStopsItWhileTheStreamsCallWaitsForItAndTheViewMayDestroyIt)
{
    constexpr int kRounds = 20;
    const test::Watchdog watchdog;
    const int threadsBefore = CKXThread::GetCount();
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        auto receiver = std::make_unique<IMRVStreamSmart>(true);
        ResultStopper stopper{.receiver = receiver.get(), .viewDestroys = round % 2 == 1};
        ASSERT_EQ(receiver->Open(kUrl, "admin", "secret"), kOk);
        receiver->Connect(&stopper, KXCallback<&ResultStopper::OnEvent>);
        ASSERT_EQ(receiver->Start(), kOk);

        std::thread stream([&] {
            g_stream->Deliver({{kFaces, {Object(1, kWhole)}}});
            EXPECT_TRUE(test::WaitFor([&] { return stopper.isInResult.load(); }));
            const KXPtr<CPacket> next = Packet({{kFaces, {Object(2, kWhole)}}});
            stopper.waiting = next.Get();
            g_stream->Deliver(*next);
            g_stream->Deliver({{kFaces, {Object(3, kWhole)}}});
        });
        ComeAndGoWhileItStops(receiver, stopper, stream);
        IMRVStreamSmart_Destroy(std::move(receiver));
        EXPECT_TRUE(test::ThreadsEndTo(threadsBefore));

        EXPECT_EQ(stopper.packets, 1);
        EXPECT_EQ(stopper.packetsAfterStop, 0);
        EXPECT_EQ(stopper.results, 1);
        EXPECT_EQ(stopper.resultsAfterStop, 0);
        EXPECT_FALSE(g_stream->isStarted);
        EXPECT_EQ(g_stream->GetRefCount(), 1);
        if (HasFailure())
            return;
    }
}

TEST(SnapshotRecords, OutliveTheirFrameAndZeroWhatWasNotSent)
{
    auto frame = IKXSmartFrame::Create(
        Packet({{kFrame, {Item(kPicture, JpegFrame("whole", 8, 8, kPackedTime + 1, 500))}},
                {kFaces,
                 {Object(1, {1, 2, 3, 4},
                         {Item(kPicture, JpegFrame("face", 8, 8)), Item(kSecondPicture, JpegFrame("second", 8, 8)),
                          Item(kTexts, Texts("a", "lobby", std::string(64, 'x')))})}},
                {kHumans,
                 {Object(2, kWhole,
                         {Item(kPicture, JpegFrame("human", 8, 8, kPackedTime + 2)),
                          Item(kHumanAttributes, std::string(32, 'h'))})}},
                {kPlates, {Plate(3, kWhole, {}, "AB-123")}},
                {kComparison, {Item(kComparisonRecord, std::string(128, 'c'))}}})
            .Get());
    const IMRVSmartFace face(*frame->GetFace(0), frame->FramePicture(), {});
    const IHumanShapeInfo human(*frame->GetHumanShape(0), frame->FramePicture());
    const ILicencePlateInfo plate(*frame->GetLicensePlate(0));
    const IFaceCompareInfo comparison(frame->Comparison(), {});
    frame.Reset();

    EXPECT_EQ(AsText(face.shown.packet->Payload()), "second");
    EXPECT_EQ(AsText(face.framePicture->Payload()), "whole");
    EXPECT_EQ(face.captureTime, CKXTime::FromFields(2024, 3, 5, 10, 0, 1));
    EXPECT_EQ(face.rect, (KXRect{1, 2, 3, 4}));
    EXPECT_EQ(face.text1, "lobby");
    EXPECT_EQ(face.text2, std::string(32, 'x'));
    EXPECT_EQ(AsText(face.faceRecord), std::string(2128, '\0'));
    EXPECT_EQ(human.captureTime, CKXTime::FromFields(2024, 3, 5, 10, 0, 2));
    EXPECT_EQ(AsText(human.attributes), std::string(32, 'h'));
    EXPECT_EQ(AsText(plate.header).substr(16, 6), "AB-123");
    EXPECT_EQ(AsText(comparison.record), Padded(std::string(128, 'c'), 512));
}

} // namespace
