#pragma once

#include "devicelib/channels/Channel.h"

#include <map>

namespace GX_LIB {

// The open channels of one device. Safe on any thread; its lock is never held while other code runs.
class CChannelRegistry {
public:
    using Channels = std::vector<KXPtr<CDvrChannel>>;

    // False for a duplicate.
    bool Add(const KXPtr<CDvrChannel>& channel);
    void Remove(const CDvrChannel& channel);

    // The oldest under the key. For the families that a device has one of, only the type counts.
    KXPtr<CDvrChannel> Find(ChannelKey key) const;
    Channels All(DvrChannelType type) const;
    // The streams, or the snapshot channel, of one channel number.
    Channels Row(DvrChannelType type, int channel) const;

private:
    Channels Between(const ChannelKey& first, const ChannelKey& last) const;

    mutable os::Mutex m_lock;
    std::multimap<ChannelKey, KXPtr<CDvrChannel>> m_channels;
};

} // namespace GX_LIB
