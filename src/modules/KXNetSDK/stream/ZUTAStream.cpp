#include "KXNetSDK/stream/ZUTAStream.h"

#include "KXMedia/Forward.h"

#include <mutex>

int IZUTAStream::Open(const CKXUrl& url)
{
    // The relay reads the URL from the start on.
    if (!TestState(kStreamRunning))
        Url() = url;
    SetState(kStreamOpened);
    return Start();
}

int IZUTAStream::Start()
{
    if (TestState(kStreamRunning))
        return kOk;

    std::unique_lock lock(m_mutex);
    if (const int result = m_manager->GetDevice(m_device, Url().Full(), &m_keys); result != kOk)
        return result;
    lock.unlock();

    m_device->Events().Connect(this, KXCallback<&IZUTAStream::OnStreamEvent>);
    KXPtr<IZUTAStreamLive> live;
    if (const int result = m_device->OpenLive(live, Url()); result != kOk) {
        Stop();
        return result;
    }

    lock.lock();
    m_live = live;
    lock.unlock();
    SetState(kStreamRunning);
    live->Connect(this, KXCallback<&IZUTAStream::OnStreamEvent>);
    live->RequestKeyFrame();
    return kOk;
}

int IZUTAStream::Stop()
{
    Detach(true);
    return kOk;
}

void IZUTAStream::Detach(bool ends)
{
    std::unique_lock lock(m_mutex);
    const ZUTADevicePtr device = std::move(m_device);
    const KXPtr<IZUTAStreamLive> live = std::move(m_live);
    lock.unlock();

    if (device)
        device->Events().Disconnect(this, KXCallback<&IZUTAStream::OnStreamEvent>);
    if (!live)
        return;
    if (ends)
        SetState(kStreamEnded);
    live->Disconnect(this, KXCallback<&IZUTAStream::OnStreamEvent>);
    device->ReleaseLive(*live);
}

int IZUTAStream::SetKeys(const char* encrypt, const char* decrypt, const char* media)
{
    {
        CKXGuard guard(m_mutex);
        m_keys = StreamKeys::From(encrypt, decrypt, media);
        if (!m_device || m_device->HasLoginKeys(m_keys)) {
            if (m_live)
                m_live->SetKeys(encrypt, decrypt, media);
            if (m_device)
                m_device->SetMediaKey(media);
            return kOk;
        }
    }
    // The device that it plays from logs in with other keys, and may be shared with their owner: it plays on from the
    // device of its own keys.
    Detach(false);
    ClearState(kStreamRunning);
    return Start();
}

void IZUTAStream::OnStreamEvent(void*, KXEvent code, void* data, intptr_t param)
{
    if (!IZUTAStreamBase::IsForAnotherStream(code, data, Url()))
        Emit(code, data, param);
}

KXPtr<IZUTAStreamLive> IZUTAStream::Live() const
{
    CKXGuard guard(m_mutex);
    return m_live;
}

int IZUTAStream::GetBitRate()
{
    const KXPtr<IZUTAStreamLive> live = Live();
    return live ? live->GetBitRate() : 0;
}

int IZUTAStream::GetMediaDesc(KXPtr<CKXMediaDesc>& desc)
{
    return ForwardTo(Live(), &IKXStream::GetMediaDesc, desc);
}

int IZUTAStream::GetHeadPacket(KXPtr<CPacket>& packet)
{
    packet.Reset();
    return ForwardTo(Live(), &IKXStream::GetHeadPacket, packet);
}

int IZUTAStream::SendData(intptr_t data)
{
    return ForwardTo(Live(), &IKXStream::SendData, data);
}

int IZUTAStream::RequestKeyFrame()
{
    return ForwardTo(Live(), &IKXStream::RequestKeyFrame);
}

int IZUTAStream::Pause()
{
    return ForwardTo(Live(), &IKXStream::Pause);
}

int IZUTAStream::Resume()
{
    return ForwardTo(Live(), &IKXStream::Resume);
}

int IZUTAStream::SendUserData(int kind, ByteSpan first, ByteSpan second)
{
    return ForwardTo(Live(), &IKXStream::SendUserData, kind, first, second);
}

int IZUTAStream::SendRequest(int first, int second)
{
    return ForwardTo(Live(), &IKXStream::SendRequest, first, second);
}

int IZUTAStream::SendBuffers(int kind, ByteSpan first, ByteSpan second, ByteSpan third)
{
    return ForwardTo(Live(), &IKXStream::SendBuffers, kind, first, second, third);
}
