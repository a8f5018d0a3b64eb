#include "KXShow/MRVVideoShow.h"
#include "support/Geometry.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

namespace {

const auto kWindow = reinterpret_cast<KXWindowHandle>(0x10);
const auto kOtherWindow = reinterpret_cast<KXWindowHandle>(0x20);
const auto kPopup = reinterpret_cast<KXWindowHandle>(0x30);

// Pictures are told apart by their first luminance sample.
struct RecordingDevice final : ShowDevice {
    struct Renderer final : ShowRenderer {
        Renderer(RecordingDevice& device, PictureKind kind) : device(device), kind(kind) { ++device.renderersMade; }

        PictureKind Kind() const override { return kind; }
        bool IsReady() const override { return device.ready; }
        int Draw(const PlanarPicture& picture, KXSize, const KXRect& placement) override
        {
            device.drawing = true;
            const std::lock_guard gate(device.gate);
            const std::lock_guard guard(device.lock);
            device.drawn.push_back(picture.planes[0].data[0]);
            device.placement = placement;
            return device.result;
        }

        RecordingDevice& device;
        const PictureKind kind;
    };

    struct Surface final : OverlaySurface {
        void PaintDirect(KXWindowHandle, const Painter& painter) override { painter(nullptr); }
        void PaintBuffered(KXWindowHandle, const Painter& painter) override { painter(nullptr); }
    };

    std::unique_ptr<ShowRenderer> CreateRenderer(KXWindowHandle, PictureKind kind) override
    {
        return std::make_unique<Renderer>(*this, kind);
    }
    std::unique_ptr<OverlaySurface> CreateOverlaySurface() override { return std::make_unique<Surface>(); }
    bool IsVisible(KXWindowHandle) const override { return visible; }
    KXRect GetScreenRect(KXWindowHandle) const override { return {100, 50, 500, 250}; }

    std::vector<int> Drawn()
    {
        const std::lock_guard guard(lock);
        return drawn;
    }

    std::atomic<bool> ready = true;
    std::atomic<bool> visible = true;
    std::atomic<bool> drawing = false;
    std::atomic<int> result = kOk;
    std::atomic<int> renderersMade = 0;
    std::mutex gate; // held by a test to keep a draw from finishing
    std::mutex lock;
    std::vector<int> drawn;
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

    void OnDraw(void*, KXEvent code, void* data, intptr_t param)
    {
        events.push_back(code);
        info = *reinterpret_cast<const KXShowDrawInfo*>(param);
        if (code == KXEvent::DrawSmartOverlay)
            point = *static_cast<const KXPoint*>(data);
    }

    // Returns when the picture and its overlays are drawn.
    void Draw(const CKXFrame& frame)
    {
        const size_t before = device.Drawn().size();
        show->PutFrame(&frame);
        ASSERT_TRUE(test::WaitFor([&] { return device.Drawn().size() > before; }));
        show->EnableView(kWindow, true); // waits for the show's lock
    }

    RecordingDevice device;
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
        ASSERT_TRUE(test::WaitFor([&] { return device.drawing.load(); }));
    }
    EXPECT_FALSE(show->IsEmpty());
    EXPECT_TRUE(show->HasEnabledView());
    gate.unlock();

    EXPECT_TRUE(test::WaitFor([&] { return device.Drawn() == std::vector{1, 3}; }));
}

TEST_F(VideoShow, DrawsALonePictureOnceTheRendererIsReady)
{
    device.ready = false;
    const CKXFrame frame = Frame(5);
    show->PutFrame(&frame);
    ASSERT_TRUE(test::WaitFor([&] { return show->Refresh(kWindow) == kFailed; }));
    EXPECT_EQ(device.renderersMade, 1);

    device.ready = true;
    EXPECT_TRUE(test::WaitFor([&] { return device.Drawn() == std::vector{5}; }));
}

TEST_F(VideoShow, RefusesWhatItCannotDo)
{
    const KXRect zoom{0, 0, 100, 100};
    EXPECT_EQ(show->PutFrame(nullptr), kBadArgument);
    EXPECT_EQ(show->Refresh(kWindow), kWrongState);
    for (const int result :
         {show->RemoveView(kOtherWindow), show->Refresh(kOtherWindow), show->EnableView(kOtherWindow, true),
          show->SetZoomRect(kOtherWindow, &zoom), show->SetDisplayMode(kOtherWindow, 1, 1)})
        EXPECT_EQ(result, kNotFound);
    EXPECT_EQ(show->SetDirectOverlay(kOtherWindow), kOk);

    show->EnableView(kWindow, false);
    EXPECT_FALSE(show->HasEnabledView());
    EXPECT_EQ(show->SetZoomRect(kWindow, &zoom), kWrongState);
    Draw(Frame(1));
    EXPECT_EQ(info.zoom, KXRect());
}

TEST_F(VideoShow, TellsSubscribersWhereThePictureIsAndDrawsNoOverlayWithoutOne)
{
    const KXRect zoom{32768, 0, 65536, 32768};
    Draw(Frame(1));
    show->SetZoomRect(kWindow, &zoom);
    EXPECT_EQ(events, (std::vector{KXEvent::Draw, KXEvent::Draw}));
    EXPECT_EQ(info.window, kPopup);
    EXPECT_EQ(info.picture, (KXSize{16, 16}));
    EXPECT_EQ(info.source, (KXRect{8, 0, 16, 8}));
    EXPECT_EQ(info.windowRect, (KXRect{100, 50, 500, 250}));
    EXPECT_EQ(info.zoom, zoom);

    device.result = kFailed;
    EXPECT_EQ(show->Refresh(kWindow), kFailed);
    device.visible = false;
    EXPECT_EQ(show->Refresh(kWindow), kOk);
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(device.Drawn().size(), 3u);
}

TEST_F(VideoShow, ThrottlesBufferedOverlaysOfFastStreamsButNeitherThrottlesNorFitsDirectOnes)
{
    constexpr size_t kPictures = 20;
    show->SetDisplayMode(kWindow, kDisplayPictureRatio, 1);
    const uint64_t start = KX_GetTickMs();
    os::AdvanceClock(150);
    Draw(Frame(1, 60));
    for (size_t i = 0; i < kPictures; ++i)
        show->Refresh(kWindow);
    EXPECT_GE(events.size(), 1u);
    EXPECT_LE(events.size(), (KX_GetTickMs() - start) / 150);
    EXPECT_EQ(device.placement, (KXRect{100, 0, 300, 200}));

    events.clear();
    show->SetDirectOverlay(kWindow);
    for (size_t i = 0; i < kPictures; ++i)
        show->Refresh(kWindow);
    EXPECT_EQ(events.size(), kPictures);
    EXPECT_EQ(info.window, kWindow);
    EXPECT_EQ(device.placement, (KXRect{0, 0, 400, 200}));
}

TEST_F(VideoShow, ClearsSmartShapesOnceTwoSecondsAfterTheLastSmartPacket)
{
    Draw(Frame(1, 25, true));
    EXPECT_EQ(events, (std::vector{KXEvent::Draw, KXEvent::DrawSmartOverlay}));
    EXPECT_EQ(point, (KXPoint{7, 9}));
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

TEST_F(VideoShow, KeepsARendererUntilThePictureKindChangesAndItsOwnCopyOfAnNV12Picture)
{
    Draw(Frame(1));
    show->RemoveView(kWindow);
    EXPECT_TRUE(show->IsEmpty());
    show->AddView(kWindow);
    Draw(Frame(2));
    EXPECT_EQ(device.renderersMade, 1);

    {
        const std::vector<uint8_t> y(8 * 4, 3), uv(8 * 2, 128);
        EXPECT_EQ(show->ShowNV12({y.data(), uv.data(), 8, 8, 6, 4}), kOk);
    }
    show->Refresh(nullptr);
    Draw(Frame(4));
    EXPECT_EQ(device.Drawn(), (std::vector{1, 2, 3, 3, 4}));
    EXPECT_EQ(device.renderersMade, 3);
}
