/*
 * Stores events with owned copies of their payloads and later hands them out as if they had just
 * been emitted. Hold picks the copy by event code, Data turns it back into the pointer a
 * subscriber expects, and TellOn and TellTo empty the queue in order. The queue has no lock of its
 * own, so its owner must keep calls apart.
 */
#include "KXCore/HeldEvents.h"

namespace {

bool CarriesPacket(KXEvent code)
{
    return code == KXEvent::PacketReceived || code == KXEvent::AudioDecoded || code == KXEvent::AudioEncoded;
}

// The events of sources and sessions, whose CKXMsg holds numbers beside its value and URL.
bool CarriesState(KXEvent code)
{
    switch (code) {
    case KXEvent::SetupRefused:
    case KXEvent::SourceOpening:
    case KXEvent::SourceFailed:
    case KXEvent::PauseRefused:
    case KXEvent::ResumeRefused:
    case KXEvent::Progress:
    case KXEvent::SeekRefused:
    case KXEvent::SourceStarted:
    case KXEvent::PlaybackEnded:
    case KXEvent::KeyFrameRefused:
    case KXEvent::BitrateRefused:
    case KXEvent::DeviceLogin:
    case KXEvent::DeviceDisconnected:
    case KXEvent::DeviceReconnected: return true;
    default: return false;
    }
}

} // namespace

bool CKXHeldEvents::Hold(void* sender, KXEvent code, void* data, intptr_t param)
{
    // An event without data is queued whatever its code, and Data later gives null for it.
    Event event{.sender = sender, .code = code, .param = param};
    if (data && CarriesPacket(code)) {
        event.packet = KXRetain(static_cast<CPacket*>(data));
    } else if (data && code == KXEvent::RecordFileClosed) {
        const auto& closed = *static_cast<const CKXMsg*>(data);
        event.message = closed;
        event.path = closed.Text() ? closed.Text() : "";
        if (const CKXTime* openTime = closed.Extra<CKXTime>())
            event.openTime = *openTime;
    } else if (data && CarriesState(code)) {
        event.message = *static_cast<const CKXMsg*>(data);
    } else if (data) {
        return false;
    }
    m_events.push_back(std::move(event));
    return true;
}

void CKXHeldEvents::HoldWithFile(void* sender, KXEvent code, const CKXMsg& message, const CKXFileDesc& file)
{
    m_events.push_back(
        {.sender = sender, .code = code, .message = message, .file = std::make_shared<const CKXFileDesc>(file)});
}

// Pointers into the event are set only here, when it no longer moves: growing the queue moves
// events, and a short path may lie inside the string object itself, so an address taken in Hold
// could dangle.
void* CKXHeldEvents::Event::Data()
{
    if (packet)
        return packet.Get();
    if (!message)
        return nullptr;
    if (code == KXEvent::RecordFileClosed) {
        message->SetText(message->Text() ? path.c_str() : nullptr);
        message->SetExtra(openTime ? &*openTime : nullptr);
    }
    if (file)
        message->SetExtra(file.get());
    return &*message;
}

void CKXHeldEvents::TellOn(IKXSignal& signal)
{
    // Taking the queue first lets a subscriber hold new events without disturbing this loop; they
    // wait for the next telling.
    std::vector<Event> events = std::move(m_events);
    m_events.clear();
    for (Event& event : events)
        signal.Emit(event.sender, event.code, event.Data(), event.param);
}

void CKXHeldEvents::TellTo(void* user, KXSignalCallback callback)
{
    std::vector<Event> events = std::move(m_events);
    m_events.clear();
    for (Event& event : events)
        callback(user, event.sender, event.code, event.Data(), event.param);
}
