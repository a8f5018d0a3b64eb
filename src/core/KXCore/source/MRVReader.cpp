/*
 * Gives readers their link to a source: Subscribe hands over the keys before it connects the
 * callback, which meters each packet and then relays the event to the reader's own subscribers.
 */
#include "KXCore/source/MRVReader.h"

int IMRVReader::SetKeys(const char* encrypt, const char* decrypt, const char* media)
{
    m_keys = StreamKeys::From(encrypt, decrypt, media);
    return kOk;
}

int IMRVReader::OnStreamEvent(void*, KXEvent code, void* data, intptr_t param)
{
    // An event without data is relayed but not counted.
    if (code == KXEvent::PacketReceived && data) {
        m_meter.AddBytes(static_cast<CPacket*>(data)->GetPayloadLength());
        ++m_recvCount;
    }
    Emit(code, data, param);
    return kOk;
}

void IMRVReader::Subscribe(IKXStream& source)
{
    m_keys.GiveTo(source);
    source.Connect(this, KXCallback<&IMRVReader::OnStreamEvent>);
}

void IMRVReader::Unsubscribe(IKXStream& source)
{
    source.Disconnect(this, KXCallback<&IMRVReader::OnStreamEvent>);
}
