#include "KXNetSDK/device/ZUTAChannel.h"

#include <algorithm>

KXPtr<IZUTAStreamLive> IZUTAChannel::GetLive(IZUTADevice& device, const LiveAddress& address, bool& needsOpen)
{
    Slot& slot = m_slots[address.stream];
    needsOpen = !slot.live || slot.live->TestState(kStreamEnded);
    if (!slot.live)
        slot.live = KXMake<IZUTAStreamLive>(device, address);
    else if (needsOpen)
        slot.live->Close();
    ++slot.users;
    return slot.live;
}

int IZUTAChannel::ReleaseLive(const IZUTAStreamLive& live)
{
    const auto released =
        std::find_if(m_slots.begin(), m_slots.end(), [&](const Slot& slot) { return slot.live == &live; });
    if (released == m_slots.end())
        return kNotFound;
    --released->users;
    if (std::any_of(m_slots.begin(), m_slots.end(), [](const Slot& slot) { return slot.users > 0; }))
        return kOk;

    for (Slot& slot : m_slots) {
        if (const KXPtr<IZUTAStreamLive> closing = std::move(slot.live))
            closing->Close();
    }
    return kOk;
}

void IZUTAChannel::AppendAdaptersTo(std::vector<KXPtr<IZUTAStreamLive>>& adapters) const
{
    for (const Slot& slot : m_slots) {
        if (slot.live)
            adapters.push_back(slot.live);
    }
}
