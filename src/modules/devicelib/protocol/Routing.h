// Which channels a received packet goes to.
#pragma once

#include "devicelib/protocol/Packet.h"

#include <compare>

namespace GX_LIB {

enum class DvrChannelType {
    Raw = 0,
    Media = 1,
    Query = 2,
    Download = 3,
    Upgrade = 4,
    Preview = 5,
    Alarm = 6,
    Control = 7,
    Config = 8,
    Statistics = 9,
    Transparent = 10,
    Talk = 11,
    User = 12,
    Snapshot = 17,
    Gps = 18,
    Back = 19,
    RawConfig = 20,
    RawQuery = 21,
};

// Where a device keeps a channel. The index is a channel number, port or sub-type; the kind a stream or query key.
struct ChannelKey {
    DvrChannelType type;
    int index = 0;
    int kind = 0;
    auto operator<=>(const ChannelKey&) const = default;
};

class IRouteTarget {
public:
    // False when no such channel is open.
    virtual bool Deliver(const ChannelKey& key, const DvrPacket& packet) = 0;
    virtual void DeliverEnd(const ChannelKey& key) = 0;
    virtual void OnBindAnswered() = 0;
    // The channel number of the preview picture: the one after all real channels.
    virtual int PreviewChannelNumber() const = 0;
    virtual bool IsDdnsServer() const = 0;

protected:
    ~IRouteTarget() = default;
};

void DvrRoutePacket(const DvrPacket& packet, IRouteTarget& target);

} // namespace GX_LIB
