// What each family of channels needs in order to open, and where a device keeps it.
#pragma once

#include "devicelib/channels/Channel.h"

namespace GX_LIB {

inline constexpr int kStreamsPerChannel = 4;

// None for a channel that no packet is routed to.
std::optional<ChannelKey> StorageKey(DvrChannelType type, const DvrOpenParam& param);
// The key whose holder makes this open a duplicate. None when it never is one.
std::optional<ChannelKey> DuplicateKey(DvrChannelType type, const DvrOpenParam& param);

// Whether the family's opens and closes change sub-links or restate each other, and so need the link lock.
bool NeedsLinkLock(DvrChannelType type);

// Makes the sub-link that a channel of the family travels on, if it needs one. It may wait for the device, so it is
// called without the link lock.
bool OpenLinkFor(CDvrDevice& device, DvrChannelType type, const DvrOpenParam& param);
// Checks the parameter and the sub-link, and builds what is to be sent, which may be nothing. None: refused.
std::optional<DvrRequest> PrepareOpen(CDvrDevice& device, DvrChannelType type, const DvrOpenParam& param);
KXPtr<CDvrChannel> MakeChannel(CDvrDevice& device, DvrChannelType type, const DvrOpenParam& param);

} // namespace GX_LIB
