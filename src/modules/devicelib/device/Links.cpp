#include "devicelib/device/Links.h"

#include "devicelib/device/Device.h"
#include "devicelib/device/Dispatch.h"

namespace GX_LIB {

namespace {

using Type = DvrChannelType;

constexpr uint64_t kIdleLimitMs = 30'000;
constexpr int kBindWaitMs = 3000;
// A device that has not closed a retiring link in this time has lost it, as its sub-link would have been lost.
constexpr uint64_t kRetireLimitMs = TPTCPClient::kTimeoutWithoutKeepAliveMs;
constexpr int kAddPauseMs = 10;
// Devices need a moment between two service sub-links for downloads.
constexpr int kDownloadPauseMs = 1000;
constexpr int kDownloadBufferSize = 0x40000;

LinkCallbacks PacketsTo(CDvrDevice& device)
{
    return {.afterPacket = [&device](const DvrPacket& packet) { DvrDispatchPacket(packet, &device); },
            .beforePacket = [&device](const DvrPacket& packet) { DvrRawTap(packet, &device); }};
}

bool Connect(CTcpSocket& link, os::Family family, const CDvrDevice& device)
{
    return family == os::Family::V4 ? link.ConnectV4(device.Host(), device.Port())
                                    : link.ConnectV6(device.Host(), device.Port());
}

bool HasHappened(COSEvent& event)
{
    return event.Wait(0);
}

// Within one bind wait for all of them.
bool AwaitAll(const std::vector<std::shared_ptr<COSEvent>>& events)
{
    const uint64_t start = os::TickMs();
    for (const std::shared_ptr<COSEvent>& event : events) {
        const uint64_t waited = os::TickMs() - start;
        if (waited >= kBindWaitMs || !event->Wait(int(kBindWaitMs - waited)))
            return false;
    }
    return true;
}

} // namespace

CDeviceLinks::CDeviceLinks(CDvrDevice& device, std::unique_ptr<CTcpSocket> main, bool isSingleLink)
    : m_device(device), m_isSingleLink(isSingleLink), m_main(std::move(main))
{
}

void CDeviceLinks::Start(bool autoReconnect, bool checksTimeout)
{
    LinkCallbacks callbacks = PacketsTo(m_device);
    callbacks.onDisconnect = [this] { m_device.OnDisconnect(); };
    callbacks.onReconnect = [this] { m_device.OnReconnect(); };

    std::lock_guard lock(m_mainLock);
    m_main->Transport().SetAutoReconnect(autoReconnect);
    m_main->Transport().SetTimeoutCheck(checksTimeout);
    m_main->SetCallbacks(std::move(callbacks));
}

void CDeviceLinks::ArmKeepAlive()
{
    std::lock_guard lock(m_mainLock);
    m_main->SetKeepAlivePacket(BuildKeepAlive());
}

void CDeviceLinks::Close()
{
    std::lock_guard lock(m_lock);
    m_isClosed = true;
    m_openings.clear();
    {
        std::lock_guard mainLock(m_mainLock);
        m_main->SetCallbacks({});
        m_main->Close();
    }
    m_subLinks.clear();
    m_retiring.clear();
}

void CDeviceLinks::Tick()
{
    {
        std::lock_guard lock(m_mainLock);
        m_main->Transport().OnTick();
    }
    if (std::unique_lock lock(m_lock, std::try_to_lock); lock)
        TickSubLinks();
}

void CDeviceLinks::TickSubLinks()
{
    for (const auto& entry : m_subLinks)
        entry.second.link->Transport().OnTick();
    WatchServiceSubLink();
    ForgetRetiredLinks();
    SendHeldBinds();

    const uint64_t now = os::TickMs();
    for (auto entry = m_subLinks.begin(); entry != m_subLinks.end();) {
        if (now - entry->second.lastUse <= kIdleLimitMs || !IsReclaimable(entry->first)) {
            ++entry;
            continue;
        }
        const int index = entry->first;
        ++entry;
        if (const KXPtr<CDvrChannel> snapshot = m_device.FindChannel({Type::Snapshot, index}))
            m_device.RemoveChannel(*snapshot);
        RemoveSubLink(index);
    }
}

// A snapshot channel keeps its sub-link only while pictures are still wanted.
bool CDeviceLinks::IsReclaimable(int index)
{
    if (index >= ServiceIndex())
        return index == ServiceIndex() && !IsServiceInUse();
    int wantedPictures = 0;
    if (const KXPtr<CDvrChannel> snapshot = m_device.FindChannel({Type::Snapshot, index}))
        snapshot->GetOption(kOptionPictureCounter, &wantedPictures);
    return wantedPictures == 0 && m_device.Channels().Row(Type::Media, index).empty();
}

SubLinkResult CDeviceLinks::OpenMediaSubLink(int channel, os::Family family)
{
    std::unique_lock lock(m_lock);
    if (channel < 0 || channel >= kSubLinks || m_isClosed)
        return kSubLinkRefused;
    if (m_isSingleLink)
        return kSubLinkReady;
    return OpenOutsideLock(lock, channel, SubLinkKind::Media, [&](CTcpSocket& link, Opening& opening) {
        if (!Connect(link, family, m_device))
            return kSubLinkNotConnected;
        link.Transport().SetAutoReconnect(true);
        return BindAfterEarlier(link, SubLinkKind::Media, channel, opening) ? kSubLinkReady : kSubLinkNotBound;
    });
}

SubLinkResult CDeviceLinks::OpenServiceSubLink(DvrChannelType user)
{
    std::unique_lock lock(m_lock);
    const int index = ServiceIndex();
    if (index >= kSubLinks)
        return kSubLinkNoRoom;
    if (m_isClosed)
        return kSubLinkRefused;
    const auto existing = m_subLinks.find(index);
    if (m_isSingleLink || (existing != m_subLinks.end() && existing->second.IsUsable()))
        return kSubLinkReady;
    return OpenOutsideLock(lock, index, SubLinkKind::Service, [&](CTcpSocket& link, Opening&) {
        link.Transport().SetTimeoutCheck(false);
        if (user == Type::Download) {
            os::Sleep(kDownloadPauseMs);
            link.Transport().SetReceiveBufferSize(kDownloadBufferSize);
        }
        if (!Connect(link, m_device.Host().find(':') == std::string::npos ? os::Family::V4 : os::Family::V6, m_device))
            return kSubLinkNotConnected;
        m_bindAnswered.Reset();
        const bool isBound = Bind(link, SubLinkKind::Service, index) &&
                             (!m_device.Info().AcknowledgesServiceBind() || m_bindAnswered.Wait(kBindWaitMs));
        return isBound ? kSubLinkReady : kSubLinkNotBound;
    });
}

// The old link goes first. Those who open the index meanwhile wait for this open's outcome rather than replace its
// link. It returns without the lock.
SubLinkResult CDeviceLinks::OpenOutsideLock(std::unique_lock<os::Mutex>& lock, int index, SubLinkKind kind,
                                            const Connector& connect)
{
    if (const std::optional<SubLinkResult> joined = JoinEarlierOpen(lock, index))
        return *joined;
    RemoveSubLink(index);
    DropUnfinishedFrames(index, kind);
    const auto opening = std::make_shared<Opening>();
    opening->earlierEnds = EarlierEnds(index);
    m_openings[index] = opening;
    std::unique_ptr<CTcpSocket> link = MakeSubLink(index, kind);
    lock.unlock();

    SubLinkResult result = connect(*link, *opening);
    lock.lock();
    result = Settle(index, opening, link, kind, result);
    lock.unlock();
    opening->done.Set();
    // A link that is not kept closes outside the lock.
    link.reset();
    return result;
}

// A voided open may still bind, so its successor waits for it and for the retiring of its link.
std::optional<SubLinkResult> CDeviceLinks::JoinEarlierOpen(std::unique_lock<os::Mutex>& lock, int index)
{
    for (auto under = m_openings.find(index); under != m_openings.end(); under = m_openings.find(index)) {
        const std::shared_ptr<Opening> earlier = under->second;
        lock.unlock();
        earlier->done.Wait();
        if (!earlier->isVoided)
            return earlier->result;
        lock.lock();
        if (m_isClosed) {
            lock.unlock();
            return kSubLinkRefused;
        }
    }
    return std::nullopt;
}

SubLinkResult CDeviceLinks::Settle(int index, const std::shared_ptr<Opening>& opening,
                                   std::unique_ptr<CTcpSocket>& link, SubLinkKind kind, SubLinkResult result)
{
    const auto entry = m_openings.find(index);
    const bool isCurrent = entry != m_openings.end() && entry->second == opening;
    if (isCurrent)
        m_openings.erase(entry);
    if (!isCurrent || opening->isVoided || m_isClosed) {
        if (isCurrent && !m_isClosed && kind == SubLinkKind::Media && result == kSubLinkReady && !opening->holdsBind)
            Retire(index, std::move(link));
        opening->result = kSubLinkRefused;
        return opening->result;
    }
    // A service sub-link left connected without its bind would pass for bound at the next open; an unconnected media
    // sub-link stays until it is replaced or reclaimed.
    if (kind == SubLinkKind::Media || result == kSubLinkReady)
        m_subLinks[index] = {
            .link = std::move(link), .lastUse = os::TickMs(), .kind = kind, .holdsBind = opening->holdsBind};
    opening->result = result;
    return result;
}

int CDeviceLinks::AddSubLinks(const std::string& host, uint16_t port, SubLinkKind kind, int count)
{
    std::unique_lock lock(m_lock);
    int first = 0;
    while (m_subLinks.contains(first))
        ++first;
    if (first == kSubLinks || m_isClosed)
        return kLoginNoResource;
    lock.unlock();

    std::vector<int> added;
    for (int index = first; index < std::min(first + count, kSubLinks); ++index) {
        os::Sleep(kAddPauseMs);
        lock.lock();
        if (m_subLinks.contains(index) || m_openings.contains(index)) {
            lock.unlock();
            continue;
        }
        added.push_back(index);
        const SubLinkResult result = OpenOutsideLock(lock, index, kind, [&](CTcpSocket& link, Opening& opening) {
            link.Transport().SetTimeoutCheck(false);
            const bool isBound = link.ConnectV4(host, port) && BindAfterEarlier(link, kind, index, opening);
            return isBound ? kSubLinkReady : kSubLinkNotConnected;
        });
        if (result != kSubLinkReady) {
            for (int own : added)
                CloseSubLink(own);
            return kLoginNoConnection;
        }
    }
    return kLoginNoError;
}

std::unique_ptr<CTcpSocket> CDeviceLinks::MakeSubLink(int index, SubLinkKind kind)
{
    LinkCallbacks callbacks = PacketsTo(m_device);
    if (kind == SubLinkKind::Media)
        callbacks.onReconnect = [this, index] { RebindSubConnection(index); };
    else
        callbacks.onDisconnect = [this] { TellServiceUsersOfLoss(); };
    auto link = std::make_unique<CTcpSocket>();
    link->SetCallbacks(std::move(callbacks));
    return link;
}

bool CDeviceLinks::BindAfterEarlier(CTcpSocket& link, SubLinkKind kind, int index, Opening& opening)
{
    if (!AwaitAll(opening.earlierEnds)) {
        opening.holdsBind = true;
        return true;
    }
    return Bind(link, kind, index);
}

void CDeviceLinks::RemoveSubLink(int index)
{
    const auto entry = m_subLinks.find(index);
    if (entry == m_subLinks.end())
        return;
    SubLink subLink = std::move(entry->second);
    m_subLinks.erase(entry);
    // A link that never bound, or bound to a login before, is no one's last bind.
    if (subLink.kind == SubLinkKind::Media && !subLink.awaitsBind && !subLink.holdsBind && !m_isClosed)
        Retire(index, std::move(subLink.link));
}

void CDeviceLinks::Retire(int index, std::unique_ptr<CTcpSocket> link)
{
    if (!link->Transport().IsConnected())
        return;
    const End end = std::make_shared<COSEvent>();
    link->SetCallbacks({.onDisconnect = [end] { end->Set(); }});
    link->Transport().CloseSending();
    // Lost before its callback changed.
    if (!link->Transport().IsConnected())
        end->Set();
    m_retiring.emplace(index, RetiringLink{.link = std::move(link), .end = end, .since = os::TickMs()});
}

std::vector<CDeviceLinks::End> CDeviceLinks::EarlierEnds(int index)
{
    ForgetRetiredLinks();
    std::vector<End> ends;
    const auto [first, last] = m_retiring.equal_range(index);
    for (auto entry = first; entry != last; ++entry)
        ends.push_back(entry->second.end);
    return ends;
}

bool CDeviceLinks::RetiringLink::IsOver(uint64_t now) const
{
    return HasHappened(*end) || now - since > kRetireLimitMs;
}

void CDeviceLinks::ForgetRetiredLinks()
{
    const uint64_t now = os::TickMs();
    std::erase_if(m_retiring, [now](const auto& entry) { return entry.second.IsOver(now); });
}

void CDeviceLinks::SendHeldBinds()
{
    for (auto& [index, subLink] : m_subLinks) {
        if (!subLink.holdsBind || m_retiring.contains(index))
            continue;
        subLink.holdsBind = false;
        // One that cannot take it now is bound when it has come back.
        Bind(*subLink.link, subLink.kind, index);
    }
}

void CDeviceLinks::CloseSubLink(int index)
{
    std::lock_guard lock(m_lock);
    if (const auto under = m_openings.find(index); under != m_openings.end())
        under->second->isVoided = true;
    RemoveSubLink(index);
}

bool CDeviceLinks::IsReady(int index)
{
    std::lock_guard lock(m_lock);
    const auto entry = m_subLinks.find(index);
    return !m_isClosed && (m_isSingleLink || (entry != m_subLinks.end() && entry->second.IsUsable()));
}

void CDeviceLinks::CloseServiceSubLink()
{
    std::lock_guard lock(m_lock);
    if (!IsServiceInUse())
        CloseSubLink(ServiceIndex());
}

// Runs inside a tick, so under the link lock.
void CDeviceLinks::RebindSubConnection(int index)
{
    DropUnfinishedFrames(index, SubLinkKind::Media);
    if (!m_device.IsLoggedIn())
        return;
    SubLink& subLink = m_subLinks.at(index);
    if (!subLink.holdsBind)
        subLink.awaitsBind = !Bind(*subLink.link, SubLinkKind::Media, index);
    for (const KXPtr<CDvrChannel>& stream : m_device.Channels().Row(Type::Media, index))
        stream->Resume();
}

void CDeviceLinks::DropUnfinishedFrames(int index, SubLinkKind kind)
{
    const CChannelRegistry& channels = m_device.Channels();
    if (kind == SubLinkKind::Media) {
        for (Type type : {Type::Media, Type::Snapshot})
            for (const KXPtr<CDvrChannel>& channel : channels.Row(type, index))
                channel->OnReconnect();
    } else {
        for (Type type : {Type::Download, Type::Talk})
            for (const KXPtr<CDvrChannel>& channel : channels.All(type))
                channel->OnReconnect();
    }
}

// It has no keep-alive and no time-out of its own, as talk and paused downloads may leave it silent for long.
void CDeviceLinks::WatchServiceSubLink()
{
    const auto service = m_subLinks.find(ServiceIndex());
    if (service == m_subLinks.end())
        return;
    TPTCPClient& transport = service->second.link->Transport();
    constexpr uint64_t kLimitMs = TPTCPClient::kReceiveTimeoutMs;
    if (!transport.IsConnected() || transport.SilenceMs() <= kLimitMs)
        return;
    const CChannelRegistry::Channels downloads = m_device.Channels().All(Type::Download);
    if (std::none_of(downloads.begin(), downloads.end(),
                     [](const auto& download) { return download->IsOverdue(kLimitMs); }))
        return;
    TellServiceUsersOfLoss();
    m_subLinks.erase(service);
}

// The service sub-link does not come back by itself, so its users must be told that it has gone.
void CDeviceLinks::TellServiceUsersOfLoss()
{
    for (Type type : {Type::Download, Type::Talk})
        for (const KXPtr<CDvrChannel>& channel : m_device.Channels().All(type))
            channel->OnDisconnect();
}

void CDeviceLinks::ForceSubLinksToReconnect()
{
    std::lock_guard lock(m_lock);
    // A link that binds meanwhile binds to the login before, and so did those that retire.
    m_openings.clear();
    m_retiring.clear();
    for (auto& entry : m_subLinks) {
        entry.second.link->Transport().ForceReconnect();
        entry.second.awaitsBind = true;
        entry.second.holdsBind = false;
    }
    DropUnfinishedFrames(ServiceIndex(), SubLinkKind::Service);
}

void CDeviceLinks::Renumber(int oldServiceIndex)
{
    std::lock_guard lock(m_lock);
    const int serviceIndex = ServiceIndex();
    if (serviceIndex == oldServiceIndex)
        return;
    m_openings.clear();
    std::optional<SubLink> service;
    if (const auto found = m_subLinks.find(oldServiceIndex); found != m_subLinks.end()) {
        service = std::move(found->second);
        m_subLinks.erase(found);
    }
    std::erase_if(m_subLinks, [serviceIndex](const auto& entry) { return entry.first >= serviceIndex; });
    if (service && serviceIndex < kSubLinks)
        m_subLinks.emplace(serviceIndex, std::move(*service));
}

int CDeviceLinks::RestoreSubLink(int fromIndex)
{
    std::lock_guard lock(m_lock);
    const auto entry = m_subLinks.lower_bound(fromIndex);
    if (entry == m_subLinks.end())
        return kSubLinks;

    const int index = entry->first;
    const bool isService = index == ServiceIndex();
    TPTCPClient& transport = entry->second.link->Transport();
    transport.OnTick();
    if (transport.IsConnected()) {
        if (std::exchange(entry->second.awaitsBind, false))
            Bind(*entry->second.link, isService ? SubLinkKind::Service : SubLinkKind::Media, index);
        // Only a media sub-link binds itself; the service sub-link must never be connected without a bind.
        transport.SetAutoReconnect(!isService);
    } else if (!transport.HasFailedToReconnect()) {
        return index;
    } else if (isService) {
        CloseSubLink(index);
    }
    return m_subLinks.upper_bound(index) == m_subLinks.end() ? kSubLinks : index + 1;
}

bool CDeviceLinks::Bind(CTcpSocket& link, SubLinkKind kind, int index)
{
    return link.SendNow(BuildBind(m_main->LoginId(), kind, index));
}

int CDeviceLinks::ServiceIndex() const
{
    return m_device.Info().LiveChannelCount();
}

bool CDeviceLinks::IsServiceInUse() const
{
    return m_device.FindChannel({Type::Talk}) || !m_device.Channels().All(Type::Download).empty();
}

} // namespace GX_LIB
