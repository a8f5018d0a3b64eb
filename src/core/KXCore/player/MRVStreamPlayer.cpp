#include "KXCore/player/MRVStreamPlayer.h"

#include "KXMedia/Forward.h"
#include "kxbase/KXString.h"

namespace {

// A camera's clock and ours drift apart, so the queue starts afresh this often.
constexpr uint32_t kQueueClearMs = 30 * 60 * 1000;

CKXMutex g_listLock;
std::vector<IMRVStreamPlayer*> g_players;
std::weak_ptr<IMRVDecoderThread> g_thread;

std::shared_ptr<IMRVDecoderThread> SharedThread()
{
    std::shared_ptr<IMRVDecoderThread> thread = g_thread.lock();
    if (!thread)
        g_thread = thread = std::make_shared<IMRVDecoderThread>("IMRVStreamPlayerThread", 0, kLevelPool);
    return thread;
}

} // namespace

int IMRVStreamPlayer_GetOrCreate(KXPtr<IMRVStreamPlayer>& player, const char* url, const StreamKeys& keys)
{
    player.Reset();
    const CKXUrl parsed(url);
    if (parsed.IsEmpty())
        return kBadArgument;

    const KXMD5Digest digest = keys.Digest();
    CKXGuard guard(g_listLock);
    for (IMRVStreamPlayer* known : g_players) {
        if (known->m_keysDigest == digest && known->IsNamed(parsed.Full().c_str())) {
            player = KXRetain(known);
            return kOk;
        }
    }
    player = KXPtr<IMRVStreamPlayer>::Adopt(new IMRVStreamPlayer(SharedThread(), keys));
    player->Open(parsed);
    g_players.push_back(player.Get());
    return kOk;
}

IMRVStreamPlayer::IMRVStreamPlayer(std::shared_ptr<IMRVDecoderThread> worker, const StreamKeys& keys)
    : IMRVDecoder(std::move(worker)), m_keysDigest(keys.Digest()), m_queueClearTimeout(kQueueClearMs)
{
    IMRVDecoder::SetCredentials(keys.encrypt.c_str(), keys.decrypt.c_str(), keys.media.c_str());
    KX_CreateDataQueue(m_queue, m_queueKind);
}

int IMRVStreamPlayer::Release()
{
    {
        // Nobody may find a player whose count has reached 0.
        CKXGuard guard(g_listLock);
        if (const int count = DropRef(); count > 0)
            return count;
        std::erase(g_players, this);
    }
    ReleaseSource();
    Shutdown();
    delete this;
    return 0;
}

int IMRVStreamPlayer::StartDelivery()
{
    Deliver(true);
    return kOk;
}

void IMRVStreamPlayer::StopDelivery()
{
    Deliver(false);
}

void IMRVStreamPlayer::Deliver(bool start)
{
    {
        CKXGuard guard(m_videoLock);
        (start ? m_startPending : m_stopPending) = true;
        if (std::exchange(m_delivering, true))
            return;
    }
    for (;;) {
        bool starts = false;
        bool stops = false;
        {
            CKXGuard guard(m_videoLock);
            starts = std::exchange(m_startPending, false);
            stops = std::exchange(m_stopPending, false);
            if (!starts && !stops) {
                m_delivering = false;
                return;
            }
        }
        DeliverOnce(starts, stops);
    }
}

// The source stays while anyone subscribes, and the decoder while there is a window or a packet subscriber.
void IMRVStreamPlayer::DeliverOnce(bool start, bool stop)
{
    const bool hasEventSubscriber = HasEventSubscriber();
    if (HasDisplayConsumer()) {
        if (!start || CreateVideoDecoder() != kOk)
            return;
        RunQueue(true);
        AttachStep();
        Wake();
        OpenSource();
        return;
    }
    if (stop) {
        DestroyVideoDecoder();
        if (!hasEventSubscriber)
            ReleaseSource();
        RunQueue(false);
    }
    if (start && hasEventSubscriber)
        OpenSource();
}

void IMRVStreamPlayer::RunQueue(bool run)
{
    CKXGuard guard(m_videoLock);
    m_queue->SetRun(run);
    m_asleep = false;
}

void IMRVStreamPlayer::OpenSource()
{
    if (Source())
        return;

    SetStatus(kViewConnecting);
    KXPtr<IMRVStream> source;
    IMRVStream_GetOrCreate(source, Url(), Keys());
    {
        CKXGuard guard(m_videoLock);
        m_source = source;
    }

    // Somebody else has the source running: its last key frame gives a picture at once, and it will not say again that
    // it has started.
    if (KXPtr<CPacket> head; source->GetHeadPacket(head) == kOk && head) {
        SetStatus(kViewStarted);
        OnStreamEvent(source.Get(), KXEvent::PacketReceived, head.Get(), 0);
    }
    Subscribe(*source);
}

void IMRVStreamPlayer::ReleaseSource()
{
    const KXPtr<IMRVStream> source = KX_TakeGuarded(m_videoLock, m_source);
    if (source)
        Unsubscribe(*source);
}

KXPtr<IMRVStream> IMRVStreamPlayer::Source() const
{
    CKXGuard guard(m_videoLock);
    return m_source;
}

int IMRVStreamPlayer::OnStreamEvent(void* sender, KXEvent code, void* data, intptr_t param)
{
    if (code == KXEvent::PacketReceived && data)
        OnPacket(*static_cast<CPacket*>(data));
    return IMRVDecoder::OnStreamEvent(sender, code, data, param);
}

void IMRVStreamPlayer::OnPacket(CPacket& packet)
{
    m_meter.AddBytes(packet.GetPayloadLength());
    // Before the frame can be decoded, so that the recorder knows its cover picture when it comes.
    Record(packet);
    if (packet.IsSmartFrame() || packet.IsVideoFrame() || packet.IsKeyKind())
        Enqueue(packet);
    else if (packet.IsAudioFrame())
        PlayAudio(packet);
}

void IMRVStreamPlayer::Enqueue(CPacket& packet)
{
    {
        CKXGuard guard(m_videoLock);
        if (packet.IsKeyKind()) {
            if (std::exchange(m_rebuildPending, false))
                KX_CreateDataQueue(m_queue, m_queueKind);
            else if (m_queueClearTimeout.IsExpired(true))
                m_queue->Clear();
        }
        if (m_queue->Put(&packet) != kOk || !m_asleep.exchange(false))
            return;
    }
    Wake();
}

void IMRVStreamPlayer::WorkerStep(int& wait)
{
    // Every wake-up of any live player brings all of them here.
    if (!m_asleep)
        VideoWork(wait);
}

void IMRVStreamPlayer::VideoWork(int& wait)
{
    const KXPtr<IKXDecoderVideo> decoder = VideoDecoder();
    // While the view plays sound, its picture keeps to the sound.
    const std::optional<CKXTime> sound = PlayingSoundTime();
    KXPtr<CPacket> packet;
    {
        CKXGuard guard(m_videoLock);
        const bool isWanted = decoder && HasVideoConsumer();
        if (isWanted && WakeWhenReady(*decoder))
            return;
        if (isWanted) {
            m_queue->FollowSound(sound);
            m_queue->Get(packet);
        }
        m_asleep = !isWanted || m_queue->IsStarved();
        if (!m_asleep)
            wait = packet ? 0 : std::min(wait, kPollMs);
    }
    if (packet && decoder->Decode(packet.Get(), true) == kNeedKeyFrame)
        RequestKeyFrame();
}

int IMRVStreamPlayer::SetQueueKind(int kind)
{
    {
        CKXGuard guard(m_videoLock);
        if (kind == m_queueKind || kind < kQueueRealTime || kind > kQueueWeakLink)
            return kFailed;
        m_queueKind = kind;
        m_rebuildPending = true;
    }
    ForwardTo(VideoDecoder(), &IKXDecoderVideo::SetStrategy, kind);
    return kOk;
}

int IMRVStreamPlayer::GetQueueKind()
{
    CKXGuard guard(m_videoLock);
    return m_queueKind;
}

int IMRVStreamPlayer::DescribeFile(const char* url, KXRecordTarget& file)
{
    const CKXTime now = CKXTime::NowLocal();
    return url ? KX_BuildRecordFileName(Url().Plain(), url, &now, file) : kBadArgument;
}

int IMRVStreamPlayer::GetBitRate(uint64_t& rate)
{
    rate = m_meter.GetBitRate();
    return kOk;
}

int IMRVStreamPlayer::SetCredentials(const char* encrypt, const char* decrypt, const char* media)
{
    return StreamKeys::From(encrypt, decrypt, media).Digest() == m_keysDigest ? kOk : kWrongState;
}

int IMRVStreamPlayer::Pause()
{
    return ForwardTo(Source(), &IMRVStream::Pause);
}

int IMRVStreamPlayer::Resume()
{
    return ForwardTo(Source(), &IMRVStream::Resume);
}

int IMRVStreamPlayer::RequestKeyFrame()
{
    return ForwardTo(Source(), &IMRVStream::RequestKeyFrame);
}

int IMRVStreamPlayer::SendData(intptr_t data)
{
    return ForwardTo(Source(), &IMRVStream::SendData, data);
}

int IMRVStreamPlayer::SendUserData(int kind, ByteSpan first, ByteSpan second)
{
    return ForwardTo(Source(), &IMRVStream::SendUserData, kind, first, second);
}

int IMRVStreamPlayer::SendRequest(int first, int second)
{
    return ForwardTo(Source(), &IMRVStream::SendRequest, first, second);
}

int IMRVStreamPlayer::SendBuffers(int kind, ByteSpan first, ByteSpan second, ByteSpan third)
{
    return ForwardTo(Source(), &IMRVStream::SendBuffers, kind, first, second, third);
}
