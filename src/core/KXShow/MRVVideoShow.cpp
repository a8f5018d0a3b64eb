/*
 * Holds the newest picture, a decoded frame or a copied NV12 picture, and draws it into the
 * registered windows. PutFrame only stores the frame and wakes the pool's worker, which comes in
 * through WorkerEntry, while ShowNV12 draws on its caller's thread. Both paths meet in DrawViews,
 * which chooses views, renderers and settings under the state lock and draws after letting it go.
 * Windows that ask for a redraw, or whose renderer is not ready, wait in m_redraws until a worker
 * pass draws them.
 */
#include "KXShow/MRVVideoShow.h"

#include "kxbase/KXLog.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int kMessageNewFrame = 100;
constexpr int kMessageRedraw = 101;
constexpr int kMessageRelease = 102;
constexpr int kRendererPollMs = 10;
// A renderer whose context could not be made is made again, this many times at most, this long apart.
constexpr int kRendererAttempts = 3;
constexpr uint64_t kRendererRetryMs = 250;
// The smart overlay's shapes go when no smart packet has renewed them for this long.
constexpr uint32_t kSmartShapesLifeMs = 2000;

// Copies no pixels: the planes point into the picture, so whoever uses them must hold the picture
// as long. ShownPicture does so by carrying the frame beside them.
PlanarPicture PlanesOf(const CKXPacketPIC& picture)
{
    const auto plane = [&](int index) {
        return PlanarPicture::Plane{picture.GetPlane(index).data, picture.GetPlane(index).stride};
    };
    return {PictureKind::I420, {picture.Width(), picture.Height()}, {plane(kPlaneY), plane(kPlaneU), plane(kPlaneV)}};
}

// Packs the rows without their padding, so the copy's stride equals its width. The result points
// into the vector, which must not be resized while the plane is in use. The offsets are widened
// before multiplying, so a large picture does not overflow an int.
PlanarPicture::Plane CopyPlane(std::vector<uint8_t>& copy, const uint8_t* rows, int stride, int width, int height)
{
    copy.resize(size_t(width) * height);
    for (int row = 0; row < height; ++row)
        std::copy_n(rows + ptrdiff_t(row) * stride, width, copy.data() + size_t(row) * width);
    return {copy.data(), width};
}

// The shows that were let go and have not ended yet.
struct EndingShows {
    // Guards the count and is the lock that the condition waits with.
    CKXMutex lock;
    os::Condition ended;
    int count = 0;

    void Add(int change)
    {
        const CKXGuard guard(lock);
        count += change;
        ended.NotifyAll();
    }
};

EndingShows& Ending()
{
    static EndingShows shows;
    return shows;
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
    m_renderers.clear();
}

void IMRVVideoShow::FinalRelease()
{
    if (m_pool) {
        // Counted before the post, as the worker may delete the show and count it off before
        // PostToContext returns. If the post fails, the count is taken back and the show is
        // deleted right here.
        Ending().Add(1);
        if (m_pool->PostToContext(this, kMessageRelease) == kOk)
            return;
        Ending().Add(-1);
    }
    delete this;
}

bool IMRVVideoShow::WaitForEndingShows(int milliseconds)
{
    EndingShows& ending = Ending();
    const CKXGuard guard(ending.lock);
    return ending.ended.Wait(ending.lock, milliseconds, [&] { return ending.count == 0; });
}

// The caller holds m_stateLock, and the pointer is good only for as long as it does. Use
// SharedView to keep a view beyond the lock.
IMRVShowView* IMRVVideoShow::FindView(KXWindowHandle window) const
{
    const auto found =
        std::find_if(m_views.begin(), m_views.end(), [window](const auto& view) { return view->Window() == window; });
    return found != m_views.end() ? found->get() : nullptr;
}

// Takes the lock itself and shares ownership, so Connect and Disconnect can use the view's signal
// unlocked even if RemoveView runs at the same time.
std::shared_ptr<IMRVShowView> IMRVVideoShow::SharedView(KXWindowHandle window) const
{
    const CKXGuard guard(m_stateLock);
    const auto found =
        std::find_if(m_views.begin(), m_views.end(), [window](const auto& view) { return view->Window() == window; });
    return found != m_views.end() ? *found : nullptr;
}

template <class Action>
int IMRVVideoShow::WithView(KXWindowHandle window, Action action)
{
    const CKXGuard guard(m_stateLock);
    IMRVShowView* view = FindView(window);
    if (!view)
        return kNotFound;
    // An action without a result counts as kOk; any other decides the result itself, as
    // SetZoomRect's does to refuse a disabled view.
    if constexpr (std::is_void_v<decltype(action(*view))>) {
        action(*view);
        return kOk;
    } else {
        return action(*view);
    }
}

// Needs m_stateLock, and has to run after each change to the list of views or to an enabled flag,
// since IsEmpty and HasEnabledView read only these two atomics.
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
    const CKXGuard guard(m_stateLock);
    // Adding a window twice keeps its view, and with it the settings and subscribers, and still
    // gives kOk.
    if (!FindView(window))
        m_views.push_back(std::make_shared<IMRVShowView>(*this, m_device, m_smartOverlay.Get(), window));
    PublishViewStates();
    // A renderer takes a while to get ready, and so does the stream.
    if (m_device.IsVisible(window) && !m_renderers.contains(window))
        m_renderers[window] = m_device.CreateRenderer(window, PictureKind::I420);
    return kOk;
}

int IMRVVideoShow::RemoveView(KXWindowHandle window)
{
    if (!m_pool)
        return kNotSupported;
    std::shared_ptr<IMRVShowView> removed;
    {
        const CKXGuard guard(m_stateLock);
        const auto found = std::find_if(m_views.begin(), m_views.end(),
                                        [window](const auto& view) { return view->Window() == window; });
        if (found == m_views.end())
            return kNotFound;
        // Moved out before the erase, so that the view outlives the lock and can be waited for
        // below.
        removed = std::move(*found);
        m_views.erase(found);
        m_redraws.erase(window);
        // The renderer stays in the map without a view; the flag makes the worker check whether
        // its window still exists.
        m_hasParkedRenderers = m_hasParkedRenderers || m_renderers.contains(window);
        PublishViewStates();
    }
    // A draw into the window may be under way, and its owner may destroy the window once this returns. Only that one
    // draw is waited for, and it holds no lock that the caller could need.
    removed->Remove();
    removed->DrawSignal().Clear();
    return kOk;
}

int IMRVVideoShow::Connect(KXWindowHandle window, void* user, KXSignalCallback callback)
{
    // A null window means the signal of the show itself instead of a view's.
    if (!window)
        return m_signal.Connect(user, callback);
    const std::shared_ptr<IMRVShowView> view = SharedView(window);
    return view ? view->DrawSignal().Connect(user, callback) : kNotFound;
}

// Outside the state lock, as this waits for a running callback.
int IMRVVideoShow::Disconnect(KXWindowHandle window, void* user, KXSignalCallback callback)
{
    if (!window)
        return m_signal.Disconnect(user, callback);
    const std::shared_ptr<IMRVShowView> view = SharedView(window);
    return view ? view->DrawSignal().Disconnect(user, callback) : kNotFound;
}

int IMRVVideoShow::EnableView(KXWindowHandle window, bool enable)
{
    return WithView(window, [&](IMRVShowView& view) {
        view.settings.enabled = enable;
        // Runs inside the action, after the flag is written and under the same lock, so the
        // published state matches the list.
        PublishViewStates();
    });
}

int IMRVVideoShow::SetZoomRect(KXWindowHandle window, const KXRect* zoom)
{
    const int result = WithView(window, [&](IMRVShowView& view) {
        if (!view.settings.enabled)
            return kWrongState;
        // Null puts back the rectangle that a new view starts with.
        view.settings.zoom = zoom ? *zoom : KXRect();
        return kOk;
    });
    // Asked for after WithView has let go of the state lock, which AskForRedraw takes itself.
    // Without it a paused stream would go on showing the old zoom.
    if (result == kOk)
        AskForRedraw(window);
    return result;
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
    // The answer is dropped, so a window without a view gives kOk as well.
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
        // A picture still waiting means that its message has been posted and not yet handled. If
        // frames B and C arrive while A is being drawn, B posts a message, C merely replaces B,
        // and the worker next draws C.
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

    // Copied before any lock is taken, so a large picture holds up neither a draw nor the page.
    // The copy also lets later redraws use the picture after the sender's planes are gone.
    auto copy = std::make_shared<NV12Copy>();
    // The UV plane has two bytes for every two columns and one row for every two rows, both
    // rounded down: a 5 by 3 picture copies 4 bytes of 1 row.
    copy->picture = {PictureKind::NV12,
                     size,
                     {CopyPlane(copy->y, picture.y, picture.yStride, size.width, size.height),
                      CopyPlane(copy->uv, picture.uv, picture.uvStride, size.width / 2 * 2, size.height / 2)}};
    // Taken before the state lock, as the lock order demands, and held through DrawViews, so no
    // other draw comes between storing this picture and showing it.
    const CKXGuard drawing(m_drawLock);
    {
        const CKXGuard guard(m_stateLock);
        m_lastNV12 = std::move(copy);
    }
    return DrawViews(nullptr);
}

// The drawing thread draws it, so that the caller does not wait for a draw. The result tells only whether it will.
int IMRVVideoShow::Refresh(KXWindowHandle window)
{
    int result = kOk;
    {
        const CKXGuard guard(m_stateLock);
        if (window && !FindView(window))
            return kNotFound;
        if (!LastPicture())
            return kWrongState;
        const auto renderer = m_renderers.find(window);
        // Still being prepared: the caller is told kFailed, but the redraw is asked for all the
        // same and happens once the renderer is ready.
        if (window && renderer != m_renderers.end() && !renderer->second->IsReady())
            result = kFailed;
    }
    AskForRedraw(window);
    return result;
}

void IMRVVideoShow::AskForRedraw(KXWindowHandle window)
{
    {
        const CKXGuard guard(m_stateLock);
        if (window) {
            // Asking repeatedly before the worker runs leaves one entry. The view may have gone
            // since Refresh looked for it; DrawViews then finds nothing to draw for the window.
            m_redraws.insert(window);
        } else {
            for (const auto& view : m_views)
                m_redraws.insert(view->Window());
        }
        m_hasRedraws = !m_redraws.empty();
    }
    if (m_pool)
        m_pool->PostToContext(this, kMessageRedraw);
}

// PutFrame and AskForRedraw wake the worker, so it only has to poll for renderers.
void IMRVVideoShow::WorkerEntry(const CKXMessageT* message, uint64_t /*tick*/, int* wait)
{
    // Handled first and left at once, as no member may be touched after the delete. The count
    // lives outside the show and drops only when the destructor is done, so WaitForEndingShows
    // cannot return too early.
    if (message && message->id == kMessageRelease) {
        delete this;
        Ending().Add(-1);
        return;
    }
    // The new frame goes first: drawing it takes the drawn windows out of m_redraws, so they are
    // not drawn a second time below.
    DrawLatestFrame();
    DropRenderersOfGoneWindows();
    if (m_hasRedraws) {
        DrawAskedViews();
        // Still set when a renderer is being prepared or waits for its next attempt. No message
        // announces either, so the worker comes back within 10 ms; a shorter wait that was already
        // set is kept.
        if (m_hasRedraws)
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
        // Emptied under the same lock as the copy, so the next PutFrame sees no waiting picture
        // and posts again.
        m_pendingFrame.Clear();
    }

    const CKXGuard drawing(m_drawLock);
    {
        const CKXGuard guard(m_stateLock);
        // A smart packet without a picture is of use only while NV12 is shown, as those pictures
        // bring no packets of their own. Otherwise it is dropped.
        if (!frame.picture && !m_lastNV12)
            return;
        if (frame.picture) {
            // LastPicture prefers NV12, so the old copy has to go or it would hide the new frame.
            m_lastNV12.reset();
            m_lastFrame.Copy(frame);
        }
    }
    // Before the draw, so that a picture appears together with its own shapes. A packet without a
    // picture shows at the next draw.
    UpdateSmartOverlay(frame.smartPacket.Get());
    if (frame.picture)
        DrawViews(nullptr);
}

void IMRVVideoShow::UpdateSmartOverlay(CPacket* smartPacket)
{
    // A frame without a packet leaves the shapes alone until their time is up: after a packet at 0
    // ms, a null one at 1500 ms changes nothing, while one at 2100 ms removes them.
    if (!m_smartOverlay || (!smartPacket && !m_smartTimeout.IsExpired()))
        return;
    m_smartOverlay->SetSmartPacket(smartPacket);
    m_smartTimeout.Set(smartPacket ? kSmartShapesLifeMs : 0);
}

void IMRVVideoShow::DrawAskedViews()
{
    const CKXGuard drawing(m_drawLock);
    std::set<KXWindowHandle> windows;
    {
        const CKXGuard guard(m_stateLock);
        // The whole set is taken at once. Windows that PrepareDraw puts back, or that are asked
        // for during the draw, land in the new set and wait for a later pass instead of prolonging
        // this one.
        windows = std::exchange(m_redraws, {});
        m_hasRedraws = false;
    }
    for (const KXWindowHandle window : windows)
        DrawViews(window);
}

int IMRVVideoShow::DrawViews(KXWindowHandle only)
{
    std::optional<ShownPicture> picture;
    std::vector<ViewDraw> draws;
    std::vector<std::shared_ptr<ShowRenderer>> retired;
    // For a single window this ends as kNotFound without a view, kOk if the window is hidden,
    // kFailed without a usable renderer, or else what Draw gave. A draw into every window gives
    // kOk once there is a picture.
    int result = kNotFound;
    {
        const CKXGuard guard(m_stateLock);
        picture = LastPicture();
        if (!picture)
            return kWrongState;
        for (const auto& view : m_views) {
            if (!only || view->Window() == only)
                result = PrepareDraw(view, picture->planes.kind, draws, retired);
        }
        // PrepareDraw has both added and removed windows, so the flag is worked out anew while the
        // lock is still held.
        m_hasRedraws = !m_redraws.empty();
    }
    // Letting go of a renderer can wait for its worker, so it happens after the state lock is
    // released and does not block the page.
    retired.clear();

    // NV12 pictures come without packets, so their draws are what lets outdated shapes expire.
    if (picture->nv12)
        UpdateSmartOverlay(nullptr);
    for (ViewDraw& draw : draws)
        result = draw.view->Draw(*draw.renderer, picture->planes, picture->frameRate, draw.settings);
    return only ? result : kOk;
}

// Needs m_stateLock. A last frame in any format but I420 counts as no picture, which callers
// report as kWrongState.
std::optional<IMRVVideoShow::ShownPicture> IMRVVideoShow::LastPicture() const
{
    if (m_lastNV12)
        return ShownPicture{.nv12 = m_lastNV12, .planes = m_lastNV12->picture};
    if (!m_lastFrame.picture || m_lastFrame.picture->Format() != KXPixelFormat::I420)
        return std::nullopt;
    const CPacket* packet = m_lastFrame.packet.Get();
    return ShownPicture{.frame = m_lastFrame,
                        .planes = PlanesOf(*m_lastFrame.picture),
                        .frameRate = packet ? packet->GetFrameRate() : 0};
}

int IMRVVideoShow::PrepareDraw(const std::shared_ptr<IMRVShowView>& view, PictureKind kind,
                               std::vector<ViewDraw>& draws, std::vector<std::shared_ptr<ShowRenderer>>& retired)
{
    // A window that stays hidden never gets a renderer.
    if (!m_device.IsVisible(view->Window()))
        return kOk;

    std::shared_ptr<ShowRenderer> renderer = EnsureRenderer(view->Window(), kind, retired);
    if (renderer->HasFailed())
        renderer = RemakeFailedRenderer(*view, kind, retired);
    // Both tests are needed, as a renderer whose preparation failed also reports that it is ready.
    // One that was just made again usually stops here until a later pass.
    if (!renderer->IsReady() || renderer->HasFailed()) {
        // Drawn as soon as it can be, as a paused stream sends no other picture.
        if (!view->CannotDraw())
            m_redraws.insert(view->Window());
        return kFailed;
    }
    // This draw also answers any redraw that was asked for the window.
    m_redraws.erase(view->Window());
    draws.push_back({view, std::move(renderer), view->settings});
    return kOk;
}

// The system may fail to make a context while other windows' contexts come and go, so a failed renderer is made
// again a few times, a while apart. A view whose last one failed too is told to the page.
std::shared_ptr<ShowRenderer> IMRVVideoShow::RemakeFailedRenderer(IMRVShowView& view, PictureKind kind,
                                                                  std::vector<std::shared_ptr<ShowRenderer>>& retired)
{
    // A reference to the map's entry, so the assignment below replaces the renderer for later
    // draws too.
    std::shared_ptr<ShowRenderer>& renderer = m_renderers[view.Window()];
    IMRVShowView::RendererAttempts& attempts = view.rendererAttempts;
    if (view.CannotDraw())
        return renderer;
    // Reached when the first renderer and its three replacements have all failed, hence the log's
    // count of 4.
    if (attempts.made >= kRendererAttempts) {
        KX_Log("IMRVVideoShow: window %p cannot draw, %d renderers failed", static_cast<void*>(view.Window()),
               attempts.made + 1);
        view.SetCannotDraw(true);
        return renderer;
    }
    const uint64_t now = KX_GetTickMs();
    // The first pass after a failure only sets the time. With a failure seen at tick 1000, passes
    // before 1250 get the failed renderer back, and the first one from 1250 on makes a new one.
    if (attempts.retryTick == 0)
        attempts.retryTick = now + kRendererRetryMs;
    if (now < attempts.retryTick)
        return renderer;
    // Cleared so that a failure of the new renderer starts a wait of its own.
    attempts.retryTick = 0;
    ++attempts.made;
    retired.push_back(std::move(renderer));
    renderer = m_device.CreateRenderer(view.Window(), kind);
    return renderer;
}

// A renderer outlives its view, so that a window that is added again needs no new context; it goes with its window.
void IMRVVideoShow::DropRenderersOfGoneWindows()
{
    // Spares most passes the lock and the search. The flag stays set while a window without a view
    // still exists, so later passes look again.
    if (!m_hasParkedRenderers)
        return;
    std::vector<std::shared_ptr<ShowRenderer>> gone;
    {
        const CKXGuard guard(m_stateLock);
        bool parked = false;
        for (auto entry = m_renderers.begin(); entry != m_renderers.end();) {
            if (FindView(entry->first)) {
                ++entry;
            } else if (m_device.Exists(entry->first)) {
                parked = true;
                ++entry;
            } else {
                // Moved out first, so that erasing the entry does not destroy the renderer under
                // the state lock.
                gone.push_back(std::move(entry->second));
                entry = m_renderers.erase(entry);
            }
        }
        m_hasParkedRenderers = parked;
    }
    // Each waits for its worker, which then ends.
    gone.clear();
}

bool IMRVVideoShow::CanDraw(KXWindowHandle window) const
{
    const CKXGuard guard(m_stateLock);
    const IMRVShowView* view = FindView(window);
    // A window without a view counts as able to draw; only a view that was given up gives false.
    return !view || !view->CannotDraw();
}

std::shared_ptr<ShowRenderer> IMRVVideoShow::EnsureRenderer(KXWindowHandle window, PictureKind kind,
                                                            std::vector<std::shared_ptr<ShowRenderer>>& retired)
{
    // Creates an empty entry for a new window, which the test below fills at once, so no null
    // renderer stays in the map.
    std::shared_ptr<ShowRenderer>& renderer = m_renderers[window];
    if (!renderer || renderer->Kind() != kind) {
        if (renderer)
            retired.push_back(std::move(renderer));
        renderer = m_device.CreateRenderer(window, kind);
    }
    return renderer;
}
