#include "devicelib/device/Device.h"

#include "devicelib/channels/Families.h"
#include "devicelib/device/Dispatch.h"

#include <cstring>

namespace GX_LIB {

using Type = DvrChannelType;

CDvrDevice::CDvrDevice(std::unique_ptr<CTcpSocket> link, DvrDeviceInfo record, DvrDeviceSetup setup)
    : m_setup(std::move(setup)), m_info(std::move(record)), m_links(*this, std::move(link), m_setup.isSingleLink),
      m_receivers([this](const DvrPacket& packet) {
          DvrRawTap(packet, this);
          DvrDispatchPacket(packet, this);
      })
{
}

void CDvrDevice::Close()
{
    m_links.Close();
    m_receivers.Close();
}

KXPtr<CDvrChannel> CDvrDevice::OpenChannel(Type type, const DvrOpenParam& param)
{
    if (!IsOpenable(type, param) || !OpenLinkFor(*this, type, param))
        return nullptr;
    // Another open of the same channel may have come first meanwhile.
    auto lock = LockLinksFor(type);
    if (!IsOpenable(type, param))
        return nullptr;
    // Built before the channel is stored, because a media request says whether its channel was open already.
    std::optional<DvrRequest> request = PrepareOpen(*this, type, param);
    if (!request)
        return nullptr;
    KXPtr<CDvrChannel> channel = MakeChannel(*this, type, param);
    if (!m_channels.Add(channel))
        return nullptr;

    if (!request->packets.empty() && DvrSendRequest(*this, std::move(*request)) < 0) {
        channel->Abandon();
        return nullptr;
    }
    return channel;
}

bool CDvrDevice::IsOpenable(Type type, const DvrOpenParam& param)
{
    auto lock = LockLinksFor(type);
    return Offers(type, param) && !HasChannel(type, param);
}

bool CDvrDevice::HasChannel(Type type, const DvrOpenParam& param) const
{
    const std::optional<ChannelKey> key = DuplicateKey(type, param);
    return key && FindChannel(*key);
}

void CDvrDevice::RemoveChannel(CDvrChannel& channel)
{
    const Type type = channel.Type();
    const int number = channel.Param().channel;
    const auto lock = LockLinksFor(type);
    m_channels.Remove(channel);
    if (type == Type::Media)
        m_links.CloseSubLink(number);
    else if (type == Type::Download || type == Type::Talk)
        m_links.CloseServiceSubLink();
}

std::unique_lock<os::Mutex> CDvrDevice::LockLinksFor(Type type)
{
    return NeedsLinkLock(type) ? std::unique_lock(m_links.Lock()) : std::unique_lock<os::Mutex>();
}

bool CDvrDevice::Offers(Type type, const DvrOpenParam& param)
{
    return type != Type::Gps && !(type == Type::Query && param.subType == kQueryDdnsName);
}

bool CDvrDevice_DDNS::Offers(Type type, const DvrOpenParam& param)
{
    return type == Type::Query && param.subType == kQueryDdnsName && Info().Type() == kDeviceDdns;
}

bool CDvrDevice_mobile::Offers(Type type, const DvrOpenParam& param)
{
    if (type == Type::Gps)
        return Info().Type() == kDeviceMobile;
    return type != Type::Snapshot && CDvrDevice::Offers(type, param);
}

int CDvrDevice::GetInfo(int item, void* buffer, int size)
{
    if (!buffer || size < 0)
        return -1;
    if (item != kItemMainLink)
        return m_info.Get(item, {static_cast<uint8_t*>(buffer), size_t(size)});
    const CTcpSocket* link = &m_links.Main();
    std::memcpy(buffer, &link, std::min(sizeof(link), size_t(size)));
    return 0;
}

int CDvrDevice::SetInfo(int item, const void* data, int size)
{
    const ByteSpan bytes = AsSpan(data, size);
    if (!data && CDvrInfoStore::IsFixed(item))
        return -1;
    switch (item) {
    case kItemTick: m_links.Tick(); return 0;
    case kItemReloginStep: m_relogin.Step(); return 0;
    case kItemUdpAddress: return OpenReceivers(false, bytes);
    case kItemMulticastAddress: return OpenReceivers(true, bytes);
    case kItemReloginPending: m_relogin.Restart(); break;
    }
    return m_info.Set(item, bytes);
}

int CDvrDevice::OpenReceivers(bool isMulticast, ByteSpan data)
{
    DvrAddressRecord record;
    if (data.size() < sizeof(record))
        return -1;
    std::memcpy(&record, data.data(), sizeof(record));
    return m_receivers.Open(isMulticast, record, m_info.ChannelCount()) ? 0 : -1;
}

void CDvrDevice::OnDisconnect()
{
    m_info.SetNumber(kItemReloginPending, 0);
    m_info.SetNumber(kItemOnline, 0);
    Report(DvrStateReport::Changed);
}

void CDvrDevice::OnReconnect()
{
    if (m_setup.isSingleLink)
        for (Type type : {Type::Media, Type::Snapshot, Type::Download, Type::Talk})
            for (const KXPtr<CDvrChannel>& channel : m_channels.All(type))
                channel->OnReconnect();
    m_relogin.Restart();
    m_info.SetNumber(kItemReloginPending, 1);
    m_info.SetNumber(kItemOnline, 1);
}

void CDvrDevice::OnReloginDone()
{
    m_info.SetNumber(kItemReloginPending, 0);
    // A loss during the last step has been reported already.
    if (IsOnline())
        Report(DvrStateReport::Changed);
}

void CDvrDevice::OnReloginRefused(int loginError)
{
    m_reloginError = loginError;
    // Each reconnection would ask again, with the same name and password.
    if (loginError != kFinalRefusal + 1)
        m_links.Main().Transport().SetAutoReconnect(false);
    m_info.SetNumber(kItemReloginPending, 0);
    m_info.SetNumber(kItemOnline, 0);
    Report(DvrStateReport::Refused);
}

bool CDvrDevice::IsLoggedIn() const
{
    return IsOnline() && (m_info.Number(kItemReloginPending) == 0 || m_relogin.IsAccepted());
}

void CDvrDevice::Report(DvrStateReport report)
{
    if (m_setup.stateHook)
        m_setup.stateHook(*this, report);
}

void CDvrDevice::CountReceivedBytes(size_t bytes)
{
    if (m_countsBytes)
        m_receivedBytes += uint32_t(bytes);
}

uint32_t CDvrDevice::TakeReceivedBytes()
{
    m_countsBytes = true;
    return m_receivedBytes.exchange(0);
}

KXPtr<CDvrDevice> DvrCreateDevice(std::unique_ptr<CTcpSocket> link, const DvrDeviceInfo& record, DvrDeviceSetup setup)
{
    switch (record.type) {
    case kDeviceRefused: return nullptr;
    case kDeviceDdns: return KXMake<CDvrDevice_DDNS>(std::move(link), record, std::move(setup));
    case kDeviceMobile: return KXMake<CDvrDevice_mobile>(std::move(link), record, std::move(setup));
    default: return KXMake<CDvrDevice>(std::move(link), record, std::move(setup));
    }
}

SendResult DvrSendRequest(CDvrDevice& device, DvrRequest request)
{
    SendResult result = kSendFailed;
    for (Bytes& packet : request.packets) {
        result = device.Links().Main().Send(std::move(packet));
        if (result < 0)
            break;
        if (request.pauseMs > 0)
            os::Sleep(request.pauseMs);
    }
    return result;
}

} // namespace GX_LIB
