#pragma once

#include "KXMedia/KXFileDesc.h"
#include "KXMedia/KXMsg.h"
#include "kxbase/KXPacket.h"
#include "kxbase/KXSignal.h"
#include "kxbase/KXTime.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Events that came while their emitter held a lock that subscribers may take, to be told once it is released, in the
// order they came. An emitter's data lasts only for its call, so each is copied: a packet is held, and a CKXMsg copied
// with the path and the open time of a closed file, or the description of a started one.
class CKXHeldEvents {
public:
    // False for data of a kind that it cannot copy, which the caller then tells at once.
    bool Hold(void* sender, KXEvent code, void* data, intptr_t param);
    // A state event whose message borrows the description of a file, which is copied with it.
    void HoldWithFile(void* sender, KXEvent code, const CKXMsg& message, const CKXFileDesc& file);
    // With no lock held. Empties it.
    void TellOn(IKXSignal& signal);
    void TellTo(void* user, KXSignalCallback callback);
    bool IsEmpty() const { return m_events.empty(); }

private:
    struct Event {
        void* sender = nullptr;
        KXEvent code = KXEvent::TimerFired;
        intptr_t param = 0;
        KXPtr<CPacket> packet;
        std::optional<CKXMsg> message;
        std::string path;
        std::optional<CKXTime> openTime;
        std::shared_ptr<const CKXFileDesc> file;

        void* Data();
    };

    std::vector<Event> m_events;
};
