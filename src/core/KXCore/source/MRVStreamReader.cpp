/*
 * Turns a subscription to a shared source into packets that a consumer fetches. Start finds or
 * makes the source for the URL and keys and subscribes to it; OnStreamEvent queues the packets
 * that arrive, and GetPacket takes them out. SetUrl must come before Start, and events count only
 * while the running state is set.
 */
#include "KXCore/source/MRVStreamReader.h"

#include "kxbase/KXLog.h"
#include "kxbase/KXUrl.h"

int IMRVStreamReader::SetUrl(const char* url)
{
    if (TestState(kStreamOpened))
        return kWrongState;
    if (Url().Parse(url) != kOk)
        return kBadArgument;
    SetState(kStreamOpened);
    return kOk;
}

int IMRVStreamReader::Start()
{
    if (!TestState(kStreamOpened))
        return kWrongState;
    if (TestState(kStreamRunning))
        return kOk;
    if (const int result = IMRVStream_GetOrCreate(m_source, Url(), Keys()); result != kOk) {
        KX_REPORT_FAILURE("IMRVStreamReader::Start");
        return result;
    }

    // Set before subscribing, as OnStreamEvent drops whatever arrives without this state.
    SetState(kStreamRunning);
    m_queue.SetRun(true);
    Subscribe(*m_source);
    return kOk;
}

int IMRVStreamReader::Stop()
{
    if (!TestState(kStreamRunning))
        return kOk;

    ClearState(kStreamRunning);
    Unsubscribe(*m_source);
    m_source.Reset();
    return m_queue.SetRun(false);
}

int IMRVStreamReader::Close()
{
    // Must come before the states are cleared: without the running state Stop returns at once, and
    // the reader would stay subscribed.
    Stop();
    ClearAllStates();
    return kOk;
}

int IMRVStreamReader::SetKeys(const char* encrypt, const char* decrypt, const char* media)
{
    IMRVReader::SetKeys(encrypt, decrypt, media);
    if (!TestState(kStreamRunning) || m_source->SetKeys(encrypt, decrypt, media) == kOk)
        return kOk;
    // The source plays with other keys, and may be shared with their owner.
    KXPtr<IMRVStream> next;
    // The old source is left only once the new one is in hand, so after a failure here the reader
    // still plays from it.
    if (const int result = IMRVStream_GetOrCreate(next, Url(), Keys()); result != kOk)
        return result;
    Unsubscribe(*m_source);
    m_source = std::move(next);
    Subscribe(*m_source);
    return kOk;
}

int IMRVStreamReader::RequestKeyFrame()
{
    return m_source ? m_source->RequestKeyFrame() : kFailed;
}

KXPtr<CPacket> IMRVStreamReader::GetPacket()
{
    KXPtr<CPacket> packet;
    m_queue.Get(packet);
    return packet;
}

int IMRVStreamReader::OnStreamEvent(void* sender, KXEvent code, void* data, intptr_t param)
{
    if (!TestState(kStreamRunning))
        return kOk;
    if (code == KXEvent::PacketReceived)
        m_queue.Put(static_cast<CPacket*>(data));
    return IMRVReader::OnStreamEvent(sender, code, data, param);
}
