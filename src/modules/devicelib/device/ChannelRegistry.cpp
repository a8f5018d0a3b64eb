#include "devicelib/device/ChannelRegistry.h"

#include "devicelib/channels/Families.h"

#include <climits>
#include <mutex>

namespace GX_LIB {

namespace {

ChannelKey WithoutIgnoredParts(const ChannelKey& key)
{
    switch (key.type) {
    case DvrChannelType::Media:
    case DvrChannelType::Query: return key;
    case DvrChannelType::Download:
    case DvrChannelType::Transparent:
    case DvrChannelType::Snapshot:
    case DvrChannelType::Config:
    case DvrChannelType::RawConfig:
    case DvrChannelType::RawQuery: return {key.type, key.index};
    default: return {key.type};
    }
}

} // namespace

bool CChannelRegistry::Add(const KXPtr<CDvrChannel>& channel)
{
    const std::optional<ChannelKey> key = StorageKey(channel->Type(), channel->Param());
    const std::optional<ChannelKey> duplicate = DuplicateKey(channel->Type(), channel->Param());
    if (!key)
        return true;

    decltype(m_channels)::node_type replaced; // released after the lock
    std::lock_guard lock(m_lock);
    if (!duplicate)
        replaced = m_channels.extract(*key);
    else if (m_channels.contains(*duplicate))
        return false;
    m_channels.emplace(*key, channel);
    return true;
}

void CChannelRegistry::Remove(const CDvrChannel& channel)
{
    decltype(m_channels)::node_type removed; // released after the lock
    std::lock_guard lock(m_lock);
    for (auto entry = m_channels.begin(); entry != m_channels.end(); ++entry) {
        if (entry->second == &channel) {
            removed = m_channels.extract(entry);
            return;
        }
    }
}

KXPtr<CDvrChannel> CChannelRegistry::Find(ChannelKey key) const
{
    key = WithoutIgnoredParts(key);
    std::lock_guard lock(m_lock);
    const auto entry = m_channels.lower_bound(key);
    return entry != m_channels.end() && entry->first == key ? entry->second : nullptr;
}

CChannelRegistry::Channels CChannelRegistry::All(DvrChannelType type) const
{
    return Between({type, INT_MIN, INT_MIN}, {type, INT_MAX, INT_MAX});
}

CChannelRegistry::Channels CChannelRegistry::Row(DvrChannelType type, int channel) const
{
    return Between({type, channel, INT_MIN}, {type, channel, INT_MAX});
}

CChannelRegistry::Channels CChannelRegistry::Between(const ChannelKey& first, const ChannelKey& last) const
{
    std::lock_guard lock(m_lock);
    Channels channels;
    for (auto entry = m_channels.lower_bound(first); entry != m_channels.end() && entry->first <= last; ++entry)
        channels.push_back(entry->second);
    return channels;
}

} // namespace GX_LIB
