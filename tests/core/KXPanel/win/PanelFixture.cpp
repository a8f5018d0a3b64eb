/*
 * Sets up a panel whose cells play one repeated picture through the engine's own modules, with a
 * made-up stream and a silent loudspeaker plugged in as a third module. Open creates the panel and
 * routes its events into a list. Play makes a clip, whose path travels in the URL to
 * CreateInterface, which builds the ColourStream for it. Tests then take events and messages off
 * their lists in the order they came. Open has to come before Play, Stop and AreaOf, which use the
 * panel.
 */
#include "PanelFixture.h"

#include "KXCodec/CodecModule.h"
#include "KXCore/player/MRVPlayer.h"
#include "KXMedia/KXAudio.h"
#include "KXShow/win/ShowModule.h"
#include "kxbase/KXStream.h"
#include "kxbase/KXThread.h"
#include "support/Clip.h"
#include "support/Packets.h"
#include "support/Wait.h"

namespace {

constexpr std::string_view kScheme = "colour://host/";
constexpr int kFrameRate = 10;

// Repeats one key frame. What follows kScheme in the URL is the frame's file.
class ColourStream final : public IKXStream {
public:
    explicit ColourStream(const std::string& clip) : m_frame(test::VideoPackets(clip, kFrameRate).at(0)) {}

    const char* GetScheme() const override { return "colour"; }
    int Open(const CKXUrl&) override { return m_worker.Attach(this, KXCallback<&ColourStream::Step>); }
    int SendRequest(int first, int second) override
    {
        // The stream is built by the factory, which has no fixture at hand, so requests is static
        // and the picture's width serves as the key.
        PanelFixture::requests[m_frame->GetWidth()] = {first, second};
        return kOk;
    }

private:
    void Step(const CKXMessageT*, uint64_t, int*)
    {
        const KXPtr<CPacket> packet = CPacket::FromFrame(m_frame->Frame());
        packet->ReplaceTime(CKXTime());
        Emit(KXEvent::PacketReceived, packet.Get());
    }

    const KXPtr<CPacket> m_frame;
    // Declared after m_frame and so destroyed before it, as Step reads the frame.
    CKXThreadWorker m_worker;
};

class Loudspeaker final : public IKXAudioPlay {
public:
    int Attach(void*) override { return kOk; }
    int Detach(void*) override { return kOk; }
    int PlayPacket(void*, const CPacket*) override { return kOk; }
    int SetVolume(int) override { return kOk; }
};

KXPtr<IKXInterface> CreateInterface(const char* name, const char* url)
{
    // The name is compared by its text, since comparing two char pointers would compare addresses.
    // Fourteen characters of the URL are skipped and the rest is the file's path.
    if (name == std::string_view("IKXStream"))
        return KXMake<ColourStream>(url + kScheme.size());
    if (name == std::string_view(IKXAudioPlay::kName))
        return KXMake<Loudspeaker>();
    return nullptr;
}

int GetModuleOps(KXModuleOps* ops)
{
    return KX_FillModuleOps(ops, {.createInterface = CreateInterface});
}

// Takes the item, and all that came before it, off the list once it is there.
template <class Item>
testing::AssertionResult Arrives(std::vector<Item>& list, const Item& item)
{
    // Searched anew on each try, because the list can grow during the wait and that may invalidate
    // iterators.
    const auto find = [&] { return std::find(list.begin(), list.end(), item); };
    if (!test::WaitFor([&] { return find() != list.end(); }))
        return testing::AssertionFailure() << "only " << testing::PrintToString(list);
    list.erase(list.begin(), find() + 1);
    return testing::AssertionSuccess();
}

} // namespace

PanelFixture::PanelFixture()
    : engine({{"KXShow", KXShow_GetModuleOps}, {"KXCodec", KXCodec_GetModuleOps}, {"Colours", GetModuleOps}})
{
    requests.clear();
}

void PanelFixture::Open(int count, int split)
{
    panel = std::make_unique<IMRVVideoPanel>(count, true);
    ASSERT_TRUE(panel->Create(0, 0, kArea.width, kArea.height, top.Child()));
    panel->SetSplitNum(split);
    panel->SetEventCallback(
        [](void* user, PanelEvent code, void* a, void* b, void*) {
            // A null b counts as 0, while a has to point to an int for each event.
            const Event event{code, *static_cast<int*>(a), b ? *static_cast<int*>(b) : 0};
            static_cast<PanelFixture*>(user)->events.push_back(event);
        },
        this);
    // Takes the first selection off the list, so that tests start after it.
    ASSERT_TRUE(Reports({PanelEvent::Selected, 0, kLeftButton}));
}

void PanelFixture::Play(int number, const std::string& colour, const std::string& size)
{
    const std::string clip =
        test::Clip("-f lavfi -i color=" + colour + ":s=" + size + " -frames:v 1 -c:v libx264", "h264");
    IMRVVideoView& view = *panel->GetView(number);
    panel->SetPlayMode(number, ViewPlayMode::Live);
    ASSERT_EQ(view.Player()->OpenUrl((std::string(kScheme) + clip).c_str()), kOk);
    view.ConnectPlayer();
    ASSERT_EQ(view.Player()->Play(), kOk);
    view.StartRender();
    panel->SetPlaying(number, true);
}

void PanelFixture::Stop(int number)
{
    IMRVVideoView& view = *panel->GetView(number);
    view.DisconnectPlayer();
    view.Player()->Stop();
    view.ResetView();
    panel->SetPlaying(number, false);
    view.Player()->Close();
}

test::Area PanelFixture::AreaOf(int number) const
{
    const KXRect rect = WindowRectOf(panel->GetView(number)->Window());
    return {rect.left, rect.top, rect.Width(), rect.Height()};
}

testing::AssertionResult PanelFixture::Reports(Event event)
{
    return Arrives(events, event);
}

testing::AssertionResult PanelFixture::Posts(test::TopWindow::Message message)
{
    return Arrives(top.messages, message);
}
