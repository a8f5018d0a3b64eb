#pragma once

#include "devicelib/device/ChannelRegistry.h"
#include "devicelib/device/InfoStore.h"
#include "devicelib/device/Links.h"
#include "devicelib/device/Receivers.h"
#include "devicelib/device/Relogin.h"
#include "devicelib/device/SearchAnswer.h"

#include <mutex>

namespace GX_LIB {

enum class DvrStateReport {
    Changed, // the link was lost, or everything is restored
    Refused, // the device has refused the new login for good
};
// Runs on the network worker or the tick thread, and must not block.
using DvrStateHook = std::function<void(CDvrDevice& device, DvrStateReport report)>;

struct DvrDeviceSetup {
    std::string host;
    uint16_t port = 0;
    std::optional<DvrCredentials> credentials;
    DvrStateHook stateHook;
    bool isSingleLink = false;
    uint8_t loginOption = 0;
    int protocolVersion = 2;
};

// One logged-in device: its links, what it has told about itself, and the channels that are open on it.
// Its owner closes it before letting go, so that the last reference is never the network worker's.
class CDvrDevice : public CConnect {
public:
    CDvrDevice(std::unique_ptr<CTcpSocket> link, DvrDeviceInfo record, DvrDeviceSetup setup);
    ~CDvrDevice() override { Close(); }

    // Afterwards no link of the device calls back, and nothing opens that has to be sent.
    void Close();

    // None when the open is refused, is a duplicate or cannot be sent. The channel is there before its request goes.
    // Its sub-link is made first, without the link lock, as that waits for the device.
    KXPtr<CDvrChannel> OpenChannel(DvrChannelType type, const DvrOpenParam& param);
    bool HasChannel(DvrChannelType type, const DvrOpenParam& param) const;
    KXPtr<CDvrChannel> FindChannel(const ChannelKey& key) const { return m_channels.Find(key); }
    // For CDvrChannel::Close. A stream takes its channel's sub-link with it, whatever else is open there.
    void RemoveChannel(CDvrChannel& channel);
    // Holds the link lock if the family needs it.
    std::unique_lock<os::Mutex> LockLinksFor(DvrChannelType type);

    // As CDvrInfoStore has them, and also the items that act. -1 without the buffer or data that an item needs.
    int GetInfo(int item, void* buffer, int size);
    int SetInfo(int item, const void* data = nullptr, int size = 0);

    void OnDisconnect() override;
    void OnReconnect() override;
    void OnReloginDone();
    // Gives the link up for good, but for the final refusal, which only ends this login.
    void OnReloginRefused(int loginError);
    // Of the last refused new login; kLoginNoError before any.
    int ReloginError() const { return m_reloginError; }
    // Online, and not waiting for the answer to a new login.
    bool IsLoggedIn() const;
    bool IsOnline() const { return m_info.Number(kItemOnline) == 1; }

    void CountReceivedBytes(size_t bytes);
    // Since the last call; the first one starts the counting.
    uint32_t TakeReceivedBytes();

    const DvrDeviceSetup& Setup() const { return m_setup; }
    const std::string& Host() const { return m_setup.host; }
    uint16_t Port() const { return m_setup.port; }
    CDvrInfoStore& Info() { return m_info; }
    const CChannelRegistry& Channels() const { return m_channels; }
    CDeviceLinks& Links() { return m_links; }
    CDeviceReceivers& Receivers() { return m_receivers; }
    // Replies to item queries cannot be told apart, so there is one at a time.
    os::Mutex& ItemQueryLock() { return m_itemQueryLock; }
    DvrSearchLine& SearchLine() { return m_searchLine; }

protected:
    virtual bool Offers(DvrChannelType type, const DvrOpenParam& param);

private:
    bool IsOpenable(DvrChannelType type, const DvrOpenParam& param);
    int OpenReceivers(bool isMulticast, ByteSpan data);
    void Report(DvrStateReport report);

    const DvrDeviceSetup m_setup;
    CDvrInfoStore m_info;
    CChannelRegistry m_channels;
    CDeviceLinks m_links;
    CDeviceReceivers m_receivers;
    CRelogin m_relogin{*this};
    os::Mutex m_itemQueryLock;
    DvrSearchLine m_searchLine;
    std::atomic<int> m_reloginError = kLoginNoError;
    std::atomic<bool> m_countsBytes = false;
    std::atomic<uint32_t> m_receivedBytes = 0;
};

// A name server, which answers nothing but the name query.
class CDvrDevice_DDNS final : public CDvrDevice {
public:
    using CDvrDevice::CDvrDevice;

private:
    bool Offers(DvrChannelType type, const DvrOpenParam& param) override;
};

// A recorder in a vehicle: it has a position, and takes no snapshots.
class CDvrDevice_mobile final : public CDvrDevice {
public:
    using CDvrDevice::CDvrDevice;

private:
    bool Offers(DvrChannelType type, const DvrOpenParam& param) override;
};

// Of the class that the record's type selects; none for the type that is refused.
KXPtr<CDvrDevice> DvrCreateDevice(std::unique_ptr<CTcpSocket> link, const DvrDeviceInfo& record, DvrDeviceSetup setup);

// Queues a request on the main link. The first failure ends it; one without packets fails.
SendResult DvrSendRequest(CDvrDevice& device, DvrRequest request);

} // namespace GX_LIB
