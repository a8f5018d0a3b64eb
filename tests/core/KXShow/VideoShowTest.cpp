#include "KXShow/MRVVideoShow.h"
#include "support/Crowd.h"
#include "support/Geometry.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <thread>

namespace {

const auto kWindow = reinterpret_cast<KXWindowHandle>(0x10);
const auto kOtherWindow = reinterpret_cast<KXWindowHandle>(0x20);
const auto kPopup = reinterpret_cast<KXWindowHandle>(0x30);

// A copy of what the show's threads write under `lock`.
template <class Value>
Value Copied(std::mutex& lock, const Value& value)
{
    const std::lock_guard guard(lock);
    return value;
}

// Pictures are told apart by their first luminance sample. A window is a piece of memory, which a renderer writes the
// picture into and which goes as the window is destroyed.
struct RecordingDevice final : ShowDevice {
    struct Renderer final : ShowRenderer {
        Renderer(RecordingDevice& device, KXWindowHandle window, PictureKind kind)
            : device(device), window(window), kind(kind), pixels(device.MemoryOf(window))
        {
            ++device.renderersMade;
            ++device.renderersAlive;
        }
        ~Renderer() override { --device.renderersAlive; }

        PictureKind Kind() const override { return kind; }
        bool IsReady() const override { return ++device.readinessAsked, device.ready; }
        bool HasFailed() const override { return device.ready && device.failed; }
        int Draw(const PlanarPicture& picture, KXSize, const KXRect& placement) override
        {
            const int drawing = ++device.drawing;
            device.mostDrawingAtOnce = std::max(device.mostDrawingAtOnce.load(), drawing);
            {
                std::unique_lock gate(device.gate, std::defer_lock);
                if (!device.gatedWindow || device.gatedWindow == window)
                    gate.lock();
                *pixels = picture.planes[0].data[0];
                const std::lock_guard guard(device.lock);
                device.drawn.push_back(*pixels);
                device.drawnInto.push_back(window);
                device.placement = placement;
            }
            --device.drawing;
            return device.result;
        }

        RecordingDevice& device;
        const KXWindowHandle window;
        const PictureKind kind;
        uint8_t* const pixels;
    };

    struct Surface final : OverlaySurface {
        explicit Surface(RecordingDevice& device) : device(device) {}
        void PaintDirect(KXWindowHandle window, const Painter& painter) override { Paint(window, painter); }
        void PaintBuffered(KXWindowHandle window, const Painter& painter) override { Paint(window, painter); }
        // What a painter that keeps the window shows there.
        void Paint(KXWindowHandle window, const Painter& painter)
        {
            if (!painter(nullptr))
                return;
            ++device.painted;
            if (!device.Exists(window))
                ++device.paintedGone;
        }

        RecordingDevice& device;
    };

    std::unique_ptr<ShowRenderer> CreateRenderer(KXWindowHandle window, PictureKind kind) override
    {
        return std::make_unique<Renderer>(*this, window, kind);
    }
    std::unique_ptr<OverlaySurface> CreateOverlaySurface() override { return std::make_unique<Surface>(*this); }
    bool IsVisible(KXWindowHandle) const override { return ++visibilityAsked, visible; }
    bool Exists(KXWindowHandle window) const override
    {
        const std::lock_guard guard(lock);
        return !destroyed.contains(window);
    }
    KXRect GetScreenRect(KXWindowHandle) const override { return {100, 50, 500, 250}; }
    void Repaint(KXWindowHandle window) override
    {
        const std::lock_guard guard(lock);
        repainted.push_back(window);
        paintedGone += destroyed.contains(window);
    }

    uint8_t* MemoryOf(KXWindowHandle window)
    {
        const std::lock_guard guard(lock);
        destroyed.erase(window);
        std::unique_ptr<uint8_t[]>& memory = windows[window];
        if (!memory)
            memory = std::make_unique<uint8_t[]>(1);
        return memory.get();
    }
    void Destroy(KXWindowHandle window)
    {
        const std::lock_guard guard(lock);
        windows.erase(window);
        destroyed.insert(window);
    }

    std::vector<int> Drawn() { return Copied(lock, drawn); }
    std::vector<KXWindowHandle> DrawnInto() { return Copied(lock, drawnInto); }

    KXRect Placement() { return Copied(lock, placement); }

    std::atomic<bool> ready = true;
    std::atomic<bool> failed = false;
    std::atomic<bool> visible = true;
    mutable std::atomic<int> visibilityAsked = 0;
    mutable std::atomic<int> readinessAsked = 0;
    std::atomic<int> drawing = 0;
    std::atomic<int> mostDrawingAtOnce = 0;
    std::atomic<int> result = kOk;
    std::atomic<int> renderersMade = 0;
    std::atomic<int> renderersAlive = 0;
    std::atomic<int> painted = 0;                      // overlays, each after its subscribers were called
    std::atomic<int> paintedGone = 0;                  // overlays and repaints of destroyed windows
    std::mutex gate;                                   // held by a test to keep a draw from finishing
    std::atomic<KXWindowHandle> gatedWindow = nullptr; // the window whose draws it holds, or all
    mutable std::mutex lock;
    std::vector<int> drawn;
    std::vector<KXWindowHandle> drawnInto;
    std::vector<KXWindowHandle> repainted;
    std::map<KXWindowHandle, std::unique_ptr<uint8_t[]>> windows;
    std::set<KXWindowHandle> destroyed;
    KXRect placement;
};

struct RecordingOverlay final : IKXShowDrawOSD {
    int Draw(const KXShowDrawInfo&) override { return ++draws, kOk; }
    int SetSmartPacket(CPacket* packet) override { return ++(packet ? packets : clears), kOk; }
    int SetDisplayView(const IMRVShowView*) override { return kOk; }
    bool HasPoint() const override { return packets > 0; }
    int GetPoint(KXPoint& point) const override { return point = {7, 9}, kOk; }

    std::atomic<int> draws = 0;
    std::atomic<int> packets = 0;
    std::atomic<int> clears = 0;
};

CKXFrame Frame(uint8_t luminance, float frameRate = 25, bool smart = false)
{
    CKXFrame frame;
    frame.picture = CKXPacketPIC::Create(16, 16, KXPixelFormat::I420);
    *frame.picture->GetRow(kPlaneY, 0) = luminance;
    frame.packet = CPacket::Create(kFrameKey, kCodecH264, {});
    frame.packet->SetFrameRate(frameRate);
    if (smart)
        frame.smartPacket = CPacket::Create(kFrameSmart, kCodecSmart, {});
    return frame;
}

class VideoShow : public testing::Test {
protected:
    VideoShow()
    {
        show->AddView(kWindow);
        show->SetOverlayWindow(kWindow, kPopup);
        show->Connect(kWindow, this, KXCallback<&VideoShow::OnDraw>);
    }

    ~VideoShow() override
    {
        show.Reset();
        EXPECT_TRUE(IMRVVideoShow::WaitForEndingShows(kEndMs));
        // The show's worker ended with it, on its own thread.
        CKXThread::ReapDestroyed(true);
    }

public:
    void OnDraw(void*, KXEvent code, void* data, intptr_t param)
    {
        const std::lock_guard guard(lock);
        events.push_back(code);
        info = *reinterpret_cast<const KXShowDrawInfo*>(param);
        if (code == KXEvent::DrawSmartOverlay)
            point = *static_cast<const KXPoint*>(data);
    }

protected:
    // Returns when the picture is drawn and, if the view has them, its overlays.
    void Draw(const CKXFrame& frame, bool overlays = true)
    {
        const size_t before = device.Drawn().size();
        const int painted = device.painted;
        show->PutFrame(&frame);
        ASSERT_TRUE(
            test::WaitFor([&] { return device.Drawn().size() > before && (!overlays || device.painted > painted); }));
    }

    // The show draws again on its own thread.
    void Redraw(KXWindowHandle window)
    {
        const size_t before = device.Drawn().size();
        ASSERT_EQ(show->Refresh(window), kOk);
        ASSERT_TRUE(test::WaitFor([&] { return device.Drawn().size() > before; }));
    }

    std::vector<KXEvent> Events() { return Copied(lock, events); }

    KXShowDrawInfo Info() { return Copied(lock, info); }

    static constexpr int kEndMs = 10'000;

    RecordingDevice device;
    std::mutex lock;
    std::vector<KXEvent> events;
    KXShowDrawInfo info;
    KXPoint point;
    KXPtr<RecordingOverlay> overlay = KXMake<RecordingOverlay>();
    KXPtr<IKXShow> show =
        KXMake<IMRVVideoShow>(device, std::make_shared<CKXThreadPool>(1, "show", kLevelPool), overlay);
};

} // namespace

TEST_F(VideoShow, DropsFramesRatherThanMakeItsCallersWaitForASlowWindow)
{
    std::unique_lock gate(device.gate);
    for (const uint8_t luminance : {1, 2, 3}) {
        const CKXFrame frame = Frame(luminance);
        show->PutFrame(&frame);
        ASSERT_TRUE(test::WaitFor([&] { return device.drawing > 0; }));
    }
    EXPECT_FALSE(show->IsEmpty());
    EXPECT_TRUE(show->HasEnabledView());
    gate.unlock();

    EXPECT_TRUE(test::WaitFor([&] { return device.Drawn() == std::vector{1, 3}; }));
}

// The page's thread changes views while a picture takes long to draw, and lets go of the show: only the removal of the
// window being drawn waits, and only for that draw, as the window's owner destroys the window once it returns. What the
// draw uses lasts until it ends.
TEST_F(VideoShow, MakesThePageWaitOnlyForADrawUnderWayInAWindowThatGoes)
{
    std::unique_lock gate(device.gate);
    const CKXFrame frame = Frame(1);
    show->PutFrame(&frame);
    ASSERT_TRUE(test::WaitFor([&] { return device.drawing > 0; }));

    std::atomic<bool> changed = false;
    std::atomic<bool> removed = false;
    std::thread page([&] {
        const KXRect zoom{0, 0, 32768, 32768};
        show->EnableView(kWindow, false);
        show->EnableView(kWindow, true);
        show->SetZoomRect(kWindow, &zoom);
        show->SetDisplayMode(kWindow, kDisplayPictureRatio, 1);
        show->Refresh(kWindow);
        show->Refresh(nullptr);
        show->Disconnect(kWindow, static_cast<VideoShow*>(this), KXCallback<&VideoShow::OnDraw>);
        show->Connect(kWindow, static_cast<VideoShow*>(this), KXCallback<&VideoShow::OnDraw>);
        changed = true;
        show->RemoveView(kWindow);
        removed = true;
        device.Destroy(kWindow);
        show.Reset();
    });
    EXPECT_TRUE(test::WaitFor([&] { return changed.load(); }, std::chrono::seconds(10)));
    EXPECT_TRUE(test::Stays([&] { return !removed; }, std::chrono::milliseconds(300)));
    gate.unlock();
    page.join();

    EXPECT_TRUE(IMRVVideoShow::WaitForEndingShows(kEndMs));
    EXPECT_EQ(device.renderersAlive, 0);
    EXPECT_EQ(device.Drawn(), std::vector{1});
    // Its subscribers heard of the draw that their window's removal waited for; its owner had no chance to paint the
    // window without a picture before it, and is told to paint it.
    EXPECT_EQ(Events(), std::vector{KXEvent::Draw});
    const std::lock_guard guard(device.lock);
    EXPECT_EQ(device.repainted, std::vector{kWindow});
}

// A draw of all windows is prepared for each; one that goes while another is drawn is not drawn, nor waited for.
TEST_F(VideoShow, DrawsNoWindowThatWentWhileTheDrawWasUnderWay)
{
    show->AddView(kOtherWindow);
    std::unique_lock gate(device.gate);
    const CKXFrame frame = Frame(1);
    show->PutFrame(&frame);
    ASSERT_TRUE(test::WaitFor([&] { return device.drawing > 0; }));

    std::thread page([&] {
        show->RemoveView(kOtherWindow);
        device.Destroy(kOtherWindow);
    });
    EXPECT_TRUE(test::WaitFor([&] { return !device.Exists(kOtherWindow); }));
    gate.unlock();
    page.join();
    // The first picture is drawn into the window that stays before the next is put.
    ASSERT_TRUE(test::WaitFor([&] { return !device.DrawnInto().empty(); }));

    Draw(Frame(2));
    EXPECT_EQ(device.DrawnInto(), (std::vector{kWindow, kWindow}));
}

// The worker draws I420 pictures and ShowNV12 draws on its caller's thread, but one thread at a time draws a show's
// windows, as they share the smart overlay.
TEST_F(VideoShow, NeverDrawsAnNV12PictureBesideAnotherDraw)
{
    show->AddView(kOtherWindow);
    device.gatedWindow = kOtherWindow;
    std::unique_lock gate(device.gate);
    const CKXFrame frame = Frame(1);
    show->PutFrame(&frame);
    ASSERT_TRUE(test::WaitFor([&] { return device.drawing > 0 && device.DrawnInto().size() == 1; }));

    const std::vector<uint8_t> y(8 * 4, 3), uv(8 * 2, 128);
    std::thread decoder([&] { show->ShowNV12({y.data(), uv.data(), 8, 8, 6, 4}); });
    EXPECT_TRUE(test::Stays([&] { return device.drawing == 1; }, std::chrono::milliseconds(300)));
    gate.unlock();
    decoder.join();

    EXPECT_EQ(device.mostDrawingAtOnce, 1);
    EXPECT_EQ(device.Drawn(), (std::vector{1, 1, 3, 3}));
}

// A paused stream sends no other picture, so nothing but the renderer's readiness may bring this one to the screen.
TEST_F(VideoShow, DrawsALonePictureOnceTheRendererIsReady)
{
    device.ready = false;
    const CKXFrame frame = Frame(5);
    show->PutFrame(&frame);
    ASSERT_TRUE(test::WaitFor([&] { return device.readinessAsked > 0; }));
    EXPECT_TRUE(device.Drawn().empty());
    EXPECT_EQ(device.renderersMade, 1);

    device.ready = true;
    EXPECT_TRUE(test::WaitFor([&] { return device.Drawn() == std::vector{5}; }));
}

TEST_F(VideoShow, RefusesWhatItCannotDo)
{
    const KXRect zoom{0, 0, 100, 100};
    EXPECT_EQ(show->PutFrame(nullptr), kBadArgument);
    EXPECT_EQ(show->Refresh(kWindow), kWrongState);
    EXPECT_EQ(show->Refresh(nullptr), kWrongState);
    for (const int result :
         {show->RemoveView(kOtherWindow), show->Refresh(kOtherWindow), show->EnableView(kOtherWindow, true),
          show->SetZoomRect(kOtherWindow, &zoom), show->SetDisplayMode(kOtherWindow, 1, 1),
          show->Connect(kOtherWindow, static_cast<VideoShow*>(this), KXCallback<&VideoShow::OnDraw>)})
        EXPECT_EQ(result, kNotFound);
    EXPECT_EQ(show->SetDirectOverlay(kOtherWindow), kOk);

    show->EnableView(kWindow, false);
    EXPECT_FALSE(show->HasEnabledView());
    EXPECT_EQ(show->SetZoomRect(kWindow, &zoom), kWrongState);
    Draw(Frame(1));
    EXPECT_EQ(Info().zoom, KXRect());
}

TEST_F(VideoShow, TellsSubscribersWhereThePictureIsAndDrawsNoOverlayWithoutOne)
{
    const KXRect zoom{32768, 0, 65536, 32768};
    Draw(Frame(1));
    EXPECT_EQ(show->SetZoomRect(kWindow, &zoom), kOk);
    ASSERT_TRUE(test::WaitFor([&] { return Events().size() == 2; }));
    EXPECT_EQ(Events(), (std::vector{KXEvent::Draw, KXEvent::Draw}));
    const KXShowDrawInfo info = Info();
    EXPECT_EQ(info.window, kPopup);
    EXPECT_EQ(info.picture, (KXSize{16, 16}));
    EXPECT_EQ(info.source, (KXRect{8, 0, 16, 8}));
    EXPECT_EQ(info.windowRect, (KXRect{100, 50, 500, 250}));
    EXPECT_EQ(info.zoom, zoom);

    device.result = kFailed;
    Redraw(kWindow);
    device.visible = false;
    const int asked = device.visibilityAsked;
    EXPECT_EQ(show->Refresh(kWindow), kOk);
    ASSERT_TRUE(test::WaitFor([&] { return device.visibilityAsked > asked; }));
    device.result = kOk;
    device.visible = true;
    // The worker draws in order, so an overlay of the failed or the hidden picture would come before this one's.
    Draw(Frame(2));
    EXPECT_EQ(Events().size(), 3u);
    EXPECT_EQ(device.Drawn(), (std::vector{1, 1, 1, 2}));
}

TEST_F(VideoShow, ThrottlesBufferedOverlaysOfFastStreamsButNeitherThrottlesNorFitsDirectOnes)
{
    constexpr size_t kPictures = 20;
    show->SetDisplayMode(kWindow, kDisplayPictureRatio, 1);
    const uint64_t start = KX_GetTickMs();
    os::AdvanceClock(150);
    Draw(Frame(1, 60));
    for (size_t i = 0; i < kPictures; ++i)
        Redraw(kWindow);
    EXPECT_GE(Events().size(), 1u);
    EXPECT_LE(Events().size(), (KX_GetTickMs() - start) / 150);
    EXPECT_EQ(device.Placement(), (KXRect{100, 0, 300, 200}));

    const size_t before = Events().size();
    show->SetDirectOverlay(kWindow);
    for (size_t i = 0; i < kPictures; ++i)
        Redraw(kWindow);
    EXPECT_TRUE(test::WaitFor([&] { return Events().size() == before + kPictures; }));
    EXPECT_EQ(Info().window, kWindow);
    EXPECT_EQ(device.Placement(), (KXRect{0, 0, 400, 200}));
}

TEST_F(VideoShow, ClearsSmartShapesOnceTwoSecondsAfterTheLastSmartPacket)
{
    Draw(Frame(1, 25, true));
    EXPECT_EQ(Events(), (std::vector{KXEvent::Draw, KXEvent::DrawSmartOverlay}));
    {
        const std::lock_guard guard(lock);
        EXPECT_EQ(point, (KXPoint{7, 9}));
    }
    EXPECT_EQ(overlay->draws, 0);

    show->EnableSmartDraw(kWindow, true);
    for (int round = 1; round <= 2; ++round) {
        Draw(Frame(1, 25, true));
        EXPECT_EQ(overlay->clears, round - 1);
        for (int i = 0; i < 2; ++i) {
            os::AdvanceClock(2001);
            Draw(Frame(1));
            EXPECT_EQ(overlay->clears, round);
        }
    }
    EXPECT_EQ(overlay->draws, 6);
}

TEST_F(VideoShow, KeepsARendererUntilItsWindowIsDestroyedWhileTheShowLivesOn)
{
    show->AddView(kOtherWindow);
    Draw(Frame(1));
    EXPECT_EQ(device.renderersAlive, 2);
    for (int round = 0; round < 2; ++round) {
        show->RemoveView(kOtherWindow);
        EXPECT_TRUE(test::Stays([&] { return device.renderersAlive == 2; }, std::chrono::milliseconds(300)));
        show->AddView(kOtherWindow);
    }
    EXPECT_EQ(device.renderersMade, 2);

    show->RemoveView(kOtherWindow);
    device.Destroy(kOtherWindow);
    EXPECT_TRUE(test::WaitFor([&] { return device.renderersAlive == 1; }));
    Draw(Frame(2));
    EXPECT_EQ(device.DrawnInto(), (std::vector{kWindow, kOtherWindow, kWindow}));
}

// The system may fail to make a context while others come and go.
TEST_F(VideoShow, MakesAFailedRendererAgainAFewTimesAndThenTellsThatTheWindowCannotDraw)
{
    constexpr int kRenderers = 4; // the first and three more
    constexpr int kRetryMs = 250;
    device.failed = true;
    const CKXFrame frame = Frame(1);
    show->PutFrame(&frame);
    for (int made = 1; made < kRenderers; ++made) {
        ASSERT_TRUE(test::WaitFor([&] { return device.readinessAsked > 2; }));
        EXPECT_EQ(device.renderersMade, made);
        EXPECT_TRUE(show->CanDraw(kWindow));
        os::AdvanceClock(kRetryMs);
        ASSERT_TRUE(test::WaitFor([&] { return device.renderersMade == made + 1; }));
        device.readinessAsked = 0;
    }
    EXPECT_TRUE(test::WaitFor([&] { return !show->CanDraw(kWindow); }));
    os::AdvanceClock(kRetryMs);
    EXPECT_TRUE(test::Stays([&] { return device.renderersMade == kRenderers; }, std::chrono::milliseconds(300)));
    EXPECT_EQ(device.renderersAlive, 1);
    EXPECT_TRUE(device.Drawn().empty());
    EXPECT_TRUE(show->CanDraw(kOtherWindow));

    // The page starts the view again, and this time the system makes the context.
    show->RemoveView(kWindow);
    show->AddView(kWindow);
    EXPECT_TRUE(show->CanDraw(kWindow));
    device.failed = false;
    EXPECT_EQ(show->Refresh(kWindow), kOk);
    EXPECT_TRUE(test::WaitFor([&] { return device.Drawn() == std::vector{1}; }));
}

TEST_F(VideoShow, KeepsARendererUntilThePictureKindChangesAndItsOwnCopyOfAnNV12Picture)
{
    Draw(Frame(1));
    show->RemoveView(kWindow);
    EXPECT_TRUE(show->IsEmpty());
    show->AddView(kWindow);
    Draw(Frame(2), false);
    EXPECT_EQ(device.renderersMade, 1);

    {
        const std::vector<uint8_t> y(8 * 4, 3), uv(8 * 2, 128);
        EXPECT_EQ(show->ShowNV12({y.data(), uv.data(), 8, 8, 6, 4}), kOk);
    }
    Redraw(nullptr);
    Draw(Frame(4), false);
    EXPECT_EQ(device.Drawn(), (std::vector{1, 2, 3, 3, 4}));
    EXPECT_EQ(device.renderersMade, 3);
    EXPECT_EQ(device.renderersAlive, 1);
}

namespace {

// A view as a sender: its subscribers are its window's, and its last release is its owner's, which removes it and
// then destroys the window.
struct WindowView final : IKXRef {
    WindowView(IKXShow& show, RecordingDevice& device) : show(show), device(device)
    {
        show.AddView(kWindow);
        show.SetOverlayWindow(kWindow, kPopup);
    }
    int Connect(void* user, KXSignalCallback callback) { return show.Connect(kWindow, user, callback); }
    int Disconnect(void* user, KXSignalCallback callback) { return show.Disconnect(kWindow, user, callback); }
    void FinalRelease() override
    {
        show.RemoveView(kWindow);
        device.Destroy(kWindow);
        delete this;
    }

    IKXShow& show;
    RecordingDevice& device;
};

} // namespace

// Each picture comes with shapes, so that two events follow each other in a draw. A view removed in the first is drawn
// no further, as its window may go at any moment.
TEST_F(VideoShow, ACallbackMayLeaveJoinOrRemoveTheViewWhileOthersComeAndGo)
{
    show->Disconnect(kWindow, static_cast<VideoShow*>(this), KXCallback<&VideoShow::OnDraw>);
    show->RemoveView(kWindow);
    test::Crowd<WindowView>{
        .make = [&](int) { return KXMake<WindowView>(*show, device); },
        .start =
            [&](WindowView&, int round) {
                const CKXFrame frame = Frame(uint8_t(round), 25, true);
                show->PutFrame(&frame);
            },
        .check =
            [&](int round) {
                ASSERT_EQ(device.paintedGone, 0) << "round " << round;
                // A renderer goes with its window, and the next view of the window needs a new one.
                ASSERT_TRUE(test::WaitFor([&] { return !device.Exists(kWindow) && device.renderersAlive == 0; }))
                    << "round " << round;
            }}
        .Run();
}
