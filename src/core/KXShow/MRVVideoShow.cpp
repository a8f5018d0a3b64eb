#include "KXShow/MRVVideoShow.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int kMessageNewFrame = 100;
constexpr int kRendererPollMs = 10;
// The smart overlay's shapes go when no smart packet has renewed them for this long.
constexpr uint32_t kSmartShapesLifeMs = 2000;

PlanarPicture PlanesOf(const CKXPacketPIC& picture)
{
    const auto plane = [&](int index) {
        return PlanarPicture::Plane{picture.GetPlane(index).data, picture.GetPlane(index).stride};
    };
    return {PictureKind::I420, {picture.Width(), picture.Height()}, {plane(kPlaneY), plane(kPlaneU), plane(kPlaneV)}};
}

PlanarPicture::Plane CopyPlane(std::vector<uint8_t>& copy, const uint8_t* rows, int stride, int width, int height)
{
    copy.resize(size_t(width) * height);
    for (int row = 0; row < height; ++row)
        std::copy_n(rows + ptrdiff_t(row) * stride, width, copy.data() + size_t(row) * width);
    return {copy.data(), width};
}

} // namespace

IMRVVideoShow::IMRVVideoShow(ShowDevice& device, std::shared_ptr<CKXThreadPool> pool,
                             KXPtr<IKXShowDrawOSD> smartOverlay)
    : m_device(device), m_pool(std::move(pool)), m_smartOverlay(std::move(smartOverlay))
{
    if (m_pool)
        m_pool->Attach(this, KXCallback<&IMRVVideoShow::WorkerEntry>);
}

IMRVVideoShow::~IMRVVideoShow()
{
    // Once this returns no picture is being drawn, so the renderers can go.
    if (m_pool)
        m_pool->Detach(this, KXCallback<&IMRVVideoShow::WorkerEntry>);
}

IMRVShowView* IMRVVideoShow::FindView(KXWindowHandle window) const
{
    const auto found =
        std::find_if(m_views.begin(), m_views.end(), [window](const auto& view) { return view->Window() == window; });
    return found != m_views.end() ? found->get() : nullptr;
}

template <class Action>
int IMRVVideoShow::WithView(KXWindowHandle window, Action action)
{
    const CKXGuard guard(m_showLock);
    IMRVShowView* view = FindView(window);
    if (!view)
        return kNotFound;
    if constexpr (std::is_void_v<decltype(action(*view))>) {
        action(*view);
        return kOk;
    } else {
        return action(*view);
    }
}

void IMRVVideoShow::PublishViewStates()
{
    m_empty = m_views.empty();
    m_hasEnabledView =
        std::any_of(m_views.begin(), m_views.end(), [](const auto& view) { return view->settings.enabled; });
}

int IMRVVideoShow::AddView(KXWindowHandle window)
{
    if (!m_pool)
        return kNotSupported;
    const CKXGuard guard(m_showLock);
    if (!FindView(window))
        m_views.push_back(std::make_unique<IMRVShowView>(*this, m_device, m_smartOverlay.Get(), window));
    PublishViewStates();
    // A renderer takes a while to get ready, and so does the stream.
    if (m_device.IsVisible(window) && !m_renderers.contains(window))
        EnsureRenderer(window, PictureKind::I420);
    return kOk;
}

int IMRVVideoShow::RemoveView(KXWindowHandle window)
{
    if (!m_pool)
        return kNotSupported;
    const CKXGuard guard(m_showLock);
    const size_t removed = std::erase_if(m_views, [window](const auto& view) { return view->Window() == window; });
    PublishViewStates();
    return removed ? kOk : kNotFound;
}

int IMRVVideoShow::Connect(KXWindowHandle window, void* user, KXSignalCallback callback)
{
    if (!window)
        return m_signal.Connect(user, callback);
    return WithView(window, [&](IMRVShowView& view) { return view.DrawSignal().Connect(user, callback); });
}

int IMRVVideoShow::Disconnect(KXWindowHandle window, void* user, KXSignalCallback callback)
{
    if (!window)
        return m_signal.Disconnect(user, callback);
    return WithView(window, [&](IMRVShowView& view) { return view.DrawSignal().Disconnect(user, callback); });
}

int IMRVVideoShow::EnableView(KXWindowHandle window, bool enable)
{
    return WithView(window, [&](IMRVShowView& view) {
        view.settings.enabled = enable;
        PublishViewStates();
    });
}

int IMRVVideoShow::SetZoomRect(KXWindowHandle window, const KXRect* zoom)
{
    return WithView(window, [&](IMRVShowView& view) {
        if (!view.settings.enabled)
            return kWrongState;
        view.settings.zoom = zoom ? *zoom : KXRect();
        DrawView(view);
        return kOk;
    });
}

int IMRVVideoShow::EnableSmartDraw(KXWindowHandle window, bool enable)
{
    return WithView(window, [&](IMRVShowView& view) { view.settings.smartDraw = enable; });
}

int IMRVVideoShow::SetDisplayMode(KXWindowHandle window, int mode, float ratio)
{
    return WithView(window, [&](IMRVShowView& view) { view.settings.aspect = DisplayAspect{mode, ratio}; });
}

int IMRVVideoShow::SetDirectOverlay(KXWindowHandle window)
{
    if (!m_pool)
        return kNotSupported;
    WithView(window, [](IMRVShowView& view) { view.settings.directOverlay = true; });
    return kOk;
}

int IMRVVideoShow::SetOverlayWindow(KXWindowHandle window, KXWindowHandle overlay)
{
    return WithView(window, [&](IMRVShowView& view) { view.settings.overlayWindow = overlay; });
}

int IMRVVideoShow::PutFrame(const CKXFrame* frame)
{
    if (!frame)
        return kBadArgument;

    bool workerKnows = false;
    {
        const CKXGuard guard(m_frameLock);
        workerKnows = m_pendingFrame.picture != nullptr;
        m_pendingFrame.Copy(*frame);
    }
    if (m_pool && !workerKnows)
        m_pool->PostToContext(this, kMessageNewFrame);
    return kOk;
}

int IMRVVideoShow::ShowNV12(const KXPictureNV12& picture)
{
    const KXSize size{picture.width, picture.height};
    if (!picture.y || !picture.uv || size.IsEmpty())
        return kBadArgument;

    const CKXGuard guard(m_showLock);
    NV12Copy& copy = m_lastNV12 ? *m_lastNV12 : m_lastNV12.emplace();
    copy.picture = {PictureKind::NV12,
                    size,
                    {CopyPlane(copy.y, picture.y, picture.yStride, size.width, size.height),
                     CopyPlane(copy.uv, picture.uv, picture.uvStride, size.width / 2 * 2, size.height / 2)}};
    return DrawViews();
}

int IMRVVideoShow::Refresh(KXWindowHandle window)
{
    if (window)
        return WithView(window, [this](IMRVShowView& view) { return DrawView(view); });
    const CKXGuard guard(m_showLock);
    return DrawViews();
}

// PutFrame wakes the worker, so it only has to poll for renderers.
void IMRVVideoShow::WorkerEntry(const CKXMessageT* /*message*/, uint64_t /*tick*/, int* wait)
{
    DrawLatestFrame();
    if (m_hasWaitingWindows) {
        DrawWaitingViews();
        *wait = std::min(*wait, kRendererPollMs);
    }
}

void IMRVVideoShow::DrawLatestFrame()
{
    CKXFrame frame;
    {
        const CKXGuard guard(m_frameLock);
        if (!m_pendingFrame.picture && !m_pendingFrame.smartPacket)
            return;
        frame.Copy(m_pendingFrame);
        m_pendingFrame.Clear();
    }

    const CKXGuard guard(m_showLock);
    if (!frame.picture && !m_lastNV12)
        return;
    UpdateSmartOverlay(frame.smartPacket.Get());
    if (frame.picture) {
        m_lastNV12.reset();
        m_lastFrame.Copy(frame);
        DrawViews();
    }
}

void IMRVVideoShow::UpdateSmartOverlay(CPacket* smartPacket)
{
    if (!m_smartOverlay || (!smartPacket && !m_smartTimeout.IsExpired()))
        return;
    m_smartOverlay->SetSmartPacket(smartPacket);
    m_smartTimeout.Set(smartPacket ? kSmartShapesLifeMs : 0);
}

void IMRVVideoShow::DrawWaitingViews()
{
    const CKXGuard guard(m_showLock);
    m_hasWaitingWindows = false;
    for (const KXWindowHandle window : std::exchange(m_waitingWindows, {})) {
        if (IMRVShowView* view = FindView(window))
            DrawView(*view);
    }
}

int IMRVVideoShow::DrawViews()
{
    if (!LastPicture())
        return kWrongState;
    if (m_lastNV12)
        UpdateSmartOverlay(nullptr);
    for (const auto& view : m_views)
        DrawView(*view);
    return kOk;
}

int IMRVVideoShow::DrawView(IMRVShowView& view)
{
    const std::optional<PlanarPicture> picture = LastPicture();
    if (!picture)
        return kWrongState;
    // A window that stays hidden never gets a renderer.
    if (!m_device.IsVisible(view.Window()))
        return kOk;

    ShowRenderer& renderer = EnsureRenderer(view.Window(), picture->kind);
    if (!renderer.IsReady()) {
        m_waitingWindows.insert(view.Window());
        m_hasWaitingWindows = true;
        return kFailed;
    }
    m_waitingWindows.erase(view.Window());
    const CPacket* packet = m_lastNV12 ? nullptr : m_lastFrame.packet.Get();
    return view.Draw(renderer, *picture, packet ? packet->GetFrameRate() : 0);
}

std::optional<PlanarPicture> IMRVVideoShow::LastPicture() const
{
    if (m_lastNV12)
        return m_lastNV12->picture;
    if (m_lastFrame.picture && m_lastFrame.picture->Format() == KXPixelFormat::I420)
        return PlanesOf(*m_lastFrame.picture);
    return std::nullopt;
}

ShowRenderer& IMRVVideoShow::EnsureRenderer(KXWindowHandle window, PictureKind kind)
{
    std::unique_ptr<ShowRenderer>& renderer = m_renderers[window];
    if (!renderer || renderer->Kind() != kind) {
        renderer.reset();
        renderer = m_device.CreateRenderer(window, kind);
    }
    return *renderer;
}
