#include "devicelib/device/Dispatch.h"

#include "devicelib/device/Device.h"

namespace GX_LIB {

namespace {

class DeviceTarget final : public IRouteTarget {
public:
    explicit DeviceTarget(CDvrDevice& device) : m_device(device) {}

    bool Deliver(const ChannelKey& key, const DvrPacket& packet) override
    {
        const KXPtr<CDvrChannel> channel = m_device.FindChannel(key);
        if (channel)
            channel->OnData(packet);
        return bool(channel);
    }

    void DeliverEnd(const ChannelKey& key) override
    {
        if (const KXPtr<CDvrChannel> channel = m_device.FindChannel(key))
            channel->OnEndOfData();
    }

    void OnBindAnswered() override { m_device.Links().OnBindAnswered(); }
    int PreviewChannelNumber() const override { return m_device.Info().LiveChannelCount(); }
    bool IsDdnsServer() const override { return m_device.Info().Type() == kDeviceDdns; }

private:
    CDvrDevice& m_device;
};

// An exception must not end the network worker, which all devices share.
template <class Work>
int WithDevice(CDvrDevice* device, Work work)
{
    if (!device || device->AddRef() == 0)
        return -1;
    const auto held = KXPtr<CDvrDevice>::Adopt(device);
    DeviceTarget target(*device);
    try {
        work(target);
        return 1;
    } catch (...) {
        return -1;
    }
}

} // namespace

int DvrDispatchPacket(const DvrPacket& packet, CDvrDevice* device)
{
    if (packet.Size() < kHeaderSize)
        return -1;
    return WithDevice(device, [&](IRouteTarget& target) { DvrRoutePacket(packet, target); });
}

int DvrRawTap(const DvrPacket& packet, CDvrDevice* device)
{
    return WithDevice(device, [&](IRouteTarget& target) {
        device->CountReceivedBytes(packet.Size());
        target.Deliver({DvrChannelType::Raw}, packet);
    });
}

} // namespace GX_LIB
