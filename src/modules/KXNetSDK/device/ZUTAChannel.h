#pragma once

#include "KXNetSDK/stream/ZUTAStreamLive.h"

#include <array>
#include <vector>

// The live adapters of one channel, one for each sub-stream. They close together, when none has a user left.
// The device's channel table guards it.
class IZUTAChannel : public CKXObject {
public:
    // Counts one more user. The caller opens the adapter when told to: it is new, or had failed and was closed.
    KXPtr<IZUTAStreamLive> GetLive(IZUTADevice& device, const LiveAddress& address, bool& needsOpen);
    int ReleaseLive(const IZUTAStreamLive& live);
    void AppendAdaptersTo(std::vector<KXPtr<IZUTAStreamLive>>& adapters) const;

private:
    struct Slot {
        KXPtr<IZUTAStreamLive> live;
        int users = 0;
    };

    std::array<Slot, LiveAddress::kStreamCount> m_slots;
};
