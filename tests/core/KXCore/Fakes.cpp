/*
 * Plays the surroundings of the engine, so that tests can drive sources and players by hand. Stage
 * loads a module of its own ahead of the real codec and record modules, and that module's factory
 * answers requests for shows, loudspeakers and camera streams. What it makes is kept in
 * Stage::Props, or reports there, and a test picks it up by index in the order of creation. A
 * CameraStream notes the calls of the engine in its Camera, and the test sends packets and events
 * back through the Camera's signal. Pictures carry their number as brightness, which Show reads
 * back, so a test can compare plain lists of numbers.
 */
#include "core/KXCore/Fakes.h"

#include "KXCodec/CodecModule.h"
#include "KXMedia/KXAudio.h"
#include "KXMedia/KXFrame.h"
#include "KXRecord/RecordModule.h"
#include "kxbase/KXUrl.h"
#include "support/Clip.h"

#include <thread>

namespace test {

struct Stage::Props {
    std::mutex mutex;
    // A deque, since adding at its end leaves the other elements where they are. Streams and tests
    // hold references to cameras while further ones are made.
    std::deque<Camera> cameras;
    std::vector<KXPtr<Show>> shows;
    std::string heard;
    // The two counters are atomic because streams open and stop without taking the mutex.
    std::atomic<int> openStreams = 0;
    std::atomic<int> mostOpenStreams = 0;
};

namespace {

// The factory function gets no context argument, so it finds the props of the stage here. The
// Stage built last sets it, so tests use one stage at a time.
Stage::Props* g_props = nullptr;

// The engine's end of a stream. It owns nothing of the Camera, which stays in the props after the
// stream has gone, so its calls can still be read then.
class CameraStream final : public IKXStream {
public:
    explicit CameraStream(Camera& camera) : m_camera(camera) {}
    ~CameraStream() override
    {
        // Stopping comes first, so whoever sees "Gone" knows that the stream no longer counts as
        // open.
        Stop();
        m_camera.Note("Gone");
    }
    // Ends the session.
    int Stop() override
    {
        // Only the first Stop after a successful Open goes on. A refused or already stopped stream
        // must not lower the count again.
        if (!m_isOpen.exchange(false))
            return kOk;
        // As a real session takes a moment to end.
        if (Url().Host() == "slow")
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Lowered after the wait, so a slow stream still counts while it ends, and a successor
        // opened too early shows in mostOpenStreams.
        --g_props->openStreams;
        return kOk;
    }

    const char* GetScheme() const override { return "cam"; }
    int Connect(void* user, KXSignalCallback callback) override { return m_camera.signal.Connect(user, callback); }
    int Disconnect(void* user, KXSignalCallback callback) override
    {
        return m_camera.signal.Disconnect(user, callback);
    }
    int Open(const CKXUrl& url) override
    {
        // Noted before the outcome is known, so a refused attempt appears among the calls too.
        Note("Open " + url.Full());
        IKXStream::Open(url);
        if (url.Host() == "refused")
            return kConnectFailed;
        // Opening an open stream again succeeds but is not counted twice.
        if (!m_isOpen.exchange(true)) {
            const int open = ++g_props->openStreams;
            // Raises the maximum without a lock. A failed exchange loads the present maximum into
            // most, which ends the loop once it is no lower than open. With open 3 and most 2, the
            // first exchange stores 3 and leaves most at 2, and the next one fails, loads 3 and
            // ends the loop.
            for (int most = g_props->mostOpenStreams; open > most;)
                g_props->mostOpenStreams.compare_exchange_weak(most, open);
        }
        return kOk;
    }
    int SetKeys(const char* a, const char* b, const char* c) override
    {
        return Note(std::string("Keys ") + a + "," + b + "," + c);
    }
    // There is no head until the camera has sent its first key packet, and the assignment doubles
    // as that test.
    int GetHeadPacket(KXPtr<CPacket>& packet) override { return (packet = m_camera.Head()) ? kOk : kWrongState; }
    int RequestKeyFrame() override { return Note("KeyFrame"); }
    int Pause() override { return Note("Pause"); }
    int Resume() override { return Note("Resume"); }
    int Seek(const CKXTime&) override
    {
        // The event goes out before the call is noted, so a test that waits for "Seek" begins to
        // send after the start has been announced.
        m_camera.Emit(KXEvent::SourceStarted);
        return Note("Seek");
    }

private:
    int Note(const std::string& call)
    {
        m_camera.Note(call);
        return kOk;
    }

    Camera& m_camera;
    std::atomic<bool> m_isOpen = false;
};

// Accepts every setting and adds the payloads to one text shared by all loudspeakers of the stage,
// in the order in which they are played.
class Loudspeaker final : public IKXAudioPlay {
public:
    int Attach(void*) override { return kOk; }
    int Detach(void*) override { return kOk; }
    int SetVolume(int) override { return kOk; }
    int PlayPacket(void*, const CPacket* packet) override
    {
        const std::lock_guard lock(g_props->mutex);
        g_props->heard.append(packet->Payload().begin(), packet->Payload().end());
        return kOk;
    }
};

// Shows and loudspeakers are chosen by interface name, before the URL is looked at, and streams by
// scheme alone. The null at the end leaves the request to the modules loaded after this one.
KXPtr<IKXInterface> CreateProp(const char* name, const char* url)
{
    const std::lock_guard lock(g_props->mutex);
    if (std::string_view(name) == IKXShow::kName)
        return g_props->shows.emplace_back(KXMake<Show>());
    if (std::string_view(name) == IKXAudioPlay::kName)
        return KXMake<Loudspeaker>();
    // Each stream gets a new Camera, even for a URL that was opened before, so a reconnect that
    // makes a new stream appears under the next index.
    if (CKXUrl(url).HasScheme("cam") || CKXUrl(url).HasScheme("rtsp"))
        return KXMake<CameraStream>(g_props->cameras.emplace_back());
    return nullptr;
}

int GetPropOps(KXModuleOps* ops)
{
    return KX_FillModuleOps(ops, {.createInterface = CreateProp});
}

// A picture's number has two digits of base 20, as the brightness of its left and its right half.
constexpr int kDigits = 20;
constexpr int kBlack = 20;
// Ten levels lie between neighbouring digits, and NumberOf rounds to the nearest, so a decoded
// value may be off by up to four either way.
constexpr int kBrightnessStep = 10;

// Samples one pixel well inside each half of the 64 pixel wide picture, away from the edge between
// them. Picture 47 has brightness 40 on the left and 90 on the right, which give the digits 2 and
// 7, and 2 * 20 + 7 is 47.
int NumberOf(const CKXPacketPIC& picture)
{
    const uint8_t* row = picture.GetRow(kPlaneY, 8);
    const auto digit = [&](int x) { return (row[x] - kBlack + kBrightnessStep / 2) / kBrightnessStep; };
    return digit(8) * kDigits + digit(56);
}

} // namespace

// Both ends are included if the steps hit them: from 5 to 1 by -2 gives 5, 3, 1. A step that leads
// away from the last number gives an empty list. The step must not be 0.
Numbers Span(int first, int last, int step)
{
    Numbers numbers;
    for (int number = first; step > 0 ? number <= last : number >= last; number += step)
        numbers.push_back(number);
    return numbers;
}

Numbers operator+(Numbers a, const Numbers& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Packets NumberedPackets(int count, int intervalMs)
{
    // Encoded once for the whole process, as running the encoder is slow. Sixteen seconds at 25
    // frames give 400 pictures, numbered 0 to 399, which is also what two digits of base 20 can
    // hold. Without B-frames the packets stand in picture order, and with scene cuts off the key
    // frames fall on multiples of 25. The low quantizer keeps the brightness close enough to read.
    static const std::string clip = Clip("-f lavfi -i \"color=s=64x48:r=25:d=16,format=yuv420p,"
                                         "geq=lum='20+10*if(lt(X,32),floor(N/20),mod(N,20))':cb=128:cr=128\" "
                                         "-c:v libx264 -qp 5 -g 25 -sc_threshold 0 -bf 0",
                                         "h264");
    static const Packets all = VideoPackets(clip);

    Packets packets;
    for (int i = 0; i < count; ++i) {
        // Goes through a new packet, because the clip is shared by all calls while time and frame
        // rate differ between them. A count above 400 makes at() throw.
        packets.push_back(CPacket::FromFrame(all.at(size_t(i))->Frame()));
        packets.back()->ReplaceTime(ClipTime(i * intervalMs));
        packets.back()->SetFrameRate(1000 / float(intervalMs));
    }
    return packets;
}

// Counts from the start of the clip. The value must not be negative, as it is added as an unsigned
// number.
CKXTime ClipTime(int milliseconds)
{
    CKXTime time = ClipStart();
    time.AddMilliseconds(uint32_t(milliseconds));
    return time;
}

void Camera::Send(const KXPtr<CPacket>& packet)
{
    // The head is stored before the packet is announced, so a subscriber that asks for the head
    // during the event gets this very packet. The lock ends before the emission, as subscribers
    // may call back into the camera, whose mutex is not recursive.
    if (packet->IsKeyKind()) {
        const std::lock_guard lock(m_mutex);
        m_head = packet;
    }
    Emit(KXEvent::PacketReceived, packet.Get());
}

// The numbers are indexes into the packets, and the last one is sent too.
void Camera::Send(const Packets& packets, int first, int last)
{
    for (const int number : Span(first, last))
        Send(packets.at(size_t(number)));
}

std::vector<std::string> Camera::Calls() const
{
    const std::lock_guard lock(m_mutex);
    return m_calls;
}

int Camera::Count(const std::string& call) const
{
    const std::lock_guard lock(m_mutex);
    return int(std::count(m_calls.begin(), m_calls.end(), call));
}

void Camera::Note(const std::string& call)
{
    const std::lock_guard lock(m_mutex);
    m_calls.push_back(call);
}

KXPtr<CPacket> Camera::Head() const
{
    const std::lock_guard lock(m_mutex);
    return m_head;
}

Numbers Show::Shown() const
{
    const std::lock_guard lock(m_mutex);
    return m_shown;
}

void Show::ForgetShown()
{
    const std::lock_guard lock(m_mutex);
    m_shown.clear();
}

std::vector<KXWindowHandle> Show::Windows() const
{
    const std::lock_guard lock(m_mutex);
    std::vector<KXWindowHandle> windows;
    for (const auto& view : m_views)
        windows.push_back(view.first);
    return windows;
}

// Hands out shared ownership, so a view lives on while its signal emits even if it is removed
// meanwhile. The mutex is free again on return, and callers connect and emit without it.
std::shared_ptr<Show::View> Show::Find(KXWindowHandle window) const
{
    const std::lock_guard lock(m_mutex);
    return m_views.contains(window) ? m_views.at(window) : nullptr;
}

KXWindowHandle Show::OverlayOf(KXWindowHandle window) const
{
    return Find(window)->overlay;
}

void Show::Draw(KXWindowHandle window, const KXShowDrawInfo& info)
{
    // The info travels as a number in the last argument, and EventLog turns it back into a
    // pointer. It belongs to the caller and need not outlive this call.
    Find(window)->signal.Emit(nullptr, KXEvent::Draw, this, reinterpret_cast<intptr_t>(&info));
}

int Show::AddView(KXWindowHandle window)
{
    const std::lock_guard lock(m_mutex);
    // Adding a window twice keeps the first view with its subscribers and settings.
    m_views.emplace(window, std::make_shared<View>());
    return kOk;
}

int Show::RemoveView(KXWindowHandle window)
{
    const std::lock_guard lock(m_mutex);
    return m_views.erase(window) ? kOk : kNotFound;
}

int Show::Connect(KXWindowHandle window, void* user, KXSignalCallback callback)
{
    return Find(window) ? Find(window)->signal.Connect(user, callback) : kNotFound;
}

int Show::Disconnect(KXWindowHandle window, void* user, KXSignalCallback callback)
{
    return Find(window) ? Find(window)->signal.Disconnect(user, callback) : kNotFound;
}

int Show::PutFrame(const CKXFrame* frame)
{
    const std::lock_guard lock(m_mutex);
    m_shown.push_back(NumberOf(*frame->picture));
    return kOk;
}

int Show::EnableView(KXWindowHandle window, bool enable)
{
    if (!Find(window))
        return kNotFound;
    Find(window)->enabled = enable;
    return kOk;
}

int Show::SetOverlayWindow(KXWindowHandle window, KXWindowHandle overlay)
{
    Find(window)->overlay = overlay;
    return kOk;
}

bool Show::HasEnabledView() const
{
    const std::lock_guard lock(m_mutex);
    // False for a show without views. A new view counts as enabled until it is told otherwise.
    return std::any_of(m_views.begin(), m_views.end(), [](const auto& view) { return view.second->enabled.load(); });
}

// The props module stands first because modules are asked in their order, so it gets to answer
// before the real ones.
Stage::Stage()
    : m_props(std::make_unique<Props>()),
      m_engine({{"Props", GetPropOps}, {"KXCodec", KXCodec_GetModuleOps}, {"KXRecord", KXRecord_GetModuleOps}})
{
    // Set after the engine has started, so nothing may be created through the engine before this
    // point.
    g_props = m_props.get();
}

// Members go in reverse order of declaration: the engine ends first, while the props that its
// streams report to still exist.
Stage::~Stage() = default;

// Throws for a camera that is not made yet, so wait for CameraCount first. The reference stays
// valid for the life of the stage.
Camera& Stage::GetCamera(size_t index) const
{
    const std::lock_guard lock(m_props->mutex);
    return m_props->cameras.at(index);
}

size_t Stage::CameraCount() const
{
    const std::lock_guard lock(m_props->mutex);
    return m_props->cameras.size();
}

Show& Stage::GetShow(size_t index) const
{
    const std::lock_guard lock(m_props->mutex);
    return *m_props->shows.at(index);
}

size_t Stage::ShowCount() const
{
    const std::lock_guard lock(m_props->mutex);
    return m_props->shows.size();
}

int Stage::MostOpenStreams() const
{
    return m_props->mostOpenStreams;
}

std::string Stage::Heard() const
{
    const std::lock_guard lock(m_props->mutex);
    return m_props->heard;
}

Numbers EventLog::Values(KXEvent code) const
{
    const std::lock_guard lock(m_mutex);
    return m_values.contains(code) ? m_values.at(code) : Numbers{};
}

// Every event adds one entry, with 0 where it carries no value, so Count also works for plain
// events. The data may be read as a state only for the codes named here, since other codes pass
// something else or null.
void EventLog::OnEvent(void*, KXEvent code, void* data, intptr_t param)
{
    int value = 0;
    if (code == KXEvent::SourceFailed || code == KXEvent::PlaybackEnded || code == KXEvent::RecordFileClosed)
        value = static_cast<const IKXState*>(data)->GetValue();
    else if (code == KXEvent::DrawZoomFrame)
        value = reinterpret_cast<const KXShowDrawInfo*>(param)->zoom.right;

    const std::lock_guard lock(m_mutex);
    m_values[code].push_back(value);
}

} // namespace test
