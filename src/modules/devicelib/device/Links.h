#pragma once

#include "devicelib/net/OSWrappers.h"
#include "devicelib/net/TcpSocket.h"
#include "devicelib/protocol/Login.h"
#include "devicelib/protocol/Routing.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace GX_LIB {

class CDvrDevice;

enum SubLinkResult : int {
    kSubLinkReady = 0,
    kSubLinkRefused = -1,
    kSubLinkNotBound = 253,
    kSubLinkNotConnected = 254,
    kSubLinkNoRoom = 255,
};

// A device's main link and its sub-links: one for each channel's media under the channel's number, and after those the
// service sub-link, which talk and downloads share. A single-link device has everything on the main link.
//
// The link lock orders every change and tick of the sub-links, and is held across no wait: a sub-link connects and
// binds outside it, and takes its place only if nothing has closed or voided its index meanwhile. The main link has a
// lock of its own that no one holds across a wait either, so that its keep-alive and its watch on silence are never
// late. Neither is taken by the network worker, and the tick waits for neither: what the tick finds busy is ticked next
// time.
//
// A device takes the last bind that it reads for an index, and it reads its links in any order. So a media sub-link
// that goes is only closed for sending, and is kept until the device has read its end and closed it too; the next bind
// of its index waits for that. When the device is too busy to let go of it within the bind wait, the open is ready
// without the bind, and a tick sends the bind once the old link has gone.
class CDeviceLinks {
public:
    static constexpr int kSubLinks = 256;

    CDeviceLinks(CDvrDevice& device, std::unique_ptr<CTcpSocket> main, bool isSingleLink);

    os::Mutex& Lock() { return m_lock; }
    // The same for the device's whole life, so sending needs no lock.
    CTcpSocket& Main() { return *m_main; }

    // Hands the main link's packets and its fate to the device.
    void Start(bool autoReconnect, bool checksTimeout);
    void ArmKeepAlive();
    // For good: no callback runs afterwards, and no sub-link is made.
    void Close();
    // Keep-alive, time-outs and reconnection, and the end of idle sub-links.
    void Tick();

    // These replace the channel's sub-link. An open of an index that is being opened shares that open's outcome, unless
    // a close has voided that open.
    SubLinkResult OpenSubLink(int channel) { return OpenMediaSubLink(channel, os::Family::V4); }
    SubLinkResult OpenSubLinkV6(int channel) { return OpenMediaSubLink(channel, os::Family::V6); }
    SubLinkResult OpenServiceSubLink(DvrChannelType user);
    // Also voids an open of that index under way.
    void CloseSubLink(int index);
    // Unless a talk or a download still uses it.
    void CloseServiceSubLink();
    // Whether a channel of the index has a link to travel on: a connected sub-link, or the main link.
    bool IsReady(int index);
    bool IsServiceReady() { return IsReady(ServiceIndex()); }
    // Binds `count` more links from the first free index on. Gives an SdkLoginError; on failure it leaves none of them.
    int AddSubLinks(const std::string& host, uint16_t port, SubLinkKind kind, int count);

    void OnBindAnswered() { m_bindAnswered.Set(); }

    // After a new login the old binds are void. Each step then brings at most one sub-link back, and gives the index
    // to go on from: kSubLinks when all are done.
    void ForceSubLinksToReconnect();
    // After a new login that gave another count of channels: the service sub-link follows the new last channel, and
    // the sub-links of channels that have gone are dropped.
    void Renumber(int oldServiceIndex);
    int RestoreSubLink(int fromIndex);
    int ServiceIndex() const;

private:
    struct SubLink {
        std::unique_ptr<CTcpSocket> link;
        uint64_t lastUse;
        SubLinkKind kind = SubLinkKind::Media;
        bool awaitsBind = false; // since a new login
        bool holdsBind = false;  // until the links of its index before it have gone

        bool IsUsable() const { return !awaitsBind && link->Transport().IsConnected(); }
    };

    // Set once the device has closed a retiring link, or the link was lost otherwise.
    using End = std::shared_ptr<COSEvent>;
    // A media sub-link that sends no more, while the device may still read its bind.
    struct RetiringLink {
        std::unique_ptr<CTcpSocket> link;
        End end;
        uint64_t since;

        bool IsOver(uint64_t now) const;
    };

    // An open under way, and once it is done, its outcome for those who joined it.
    struct Opening {
        COSEvent done;
        SubLinkResult result = kSubLinkRefused;
        bool isVoided = false; // by a close: a link that it has bound retires
        // Of the links that retired from its index before it.
        std::vector<End> earlierEnds;
        bool holdsBind = false;
    };
    // Connects and binds the new link, outside the link lock.
    using Connector = std::function<SubLinkResult(CTcpSocket& link, Opening& opening)>;

    void TickSubLinks();
    SubLinkResult OpenMediaSubLink(int channel, os::Family family);
    SubLinkResult OpenOutsideLock(std::unique_lock<os::Mutex>& lock, int index, SubLinkKind kind,
                                  const Connector& connect);
    // Waits, with the lock released, for the opens of the index that are under way. The outcome of the one that it
    // joins, without the lock; none, with the lock held, once the index has no open under way.
    std::optional<SubLinkResult> JoinEarlierOpen(std::unique_lock<os::Mutex>& lock, int index);
    // Under the link lock: the index's new link, kept when it is still wanted.
    SubLinkResult Settle(int index, const std::shared_ptr<Opening>& opening, std::unique_ptr<CTcpSocket>& link,
                         SubLinkKind kind, SubLinkResult result);
    std::unique_ptr<CTcpSocket> MakeSubLink(int index, SubLinkKind kind);
    // Outside the link lock. Binds once the earlier links of the index have gone, or holds the bind when they are
    // slow to go. False when the bind was not sent completely.
    bool BindAfterEarlier(CTcpSocket& link, SubLinkKind kind, int index, Opening& opening);
    // The index's sub-link goes: a bound media sub-link retires, any other closes.
    void RemoveSubLink(int index);
    // Closes a connected link for sending and keeps it among the retiring until the device has closed it too.
    void Retire(int index, std::unique_ptr<CTcpSocket> link);
    std::vector<End> EarlierEnds(int index);
    void ForgetRetiredLinks();
    void SendHeldBinds();
    void RebindSubConnection(int index);
    void DropUnfinishedFrames(int index, SubLinkKind kind);
    // On the network worker, or in a tick.
    void TellServiceUsersOfLoss();
    // In a tick: a service sub-link that is silent while a download waits is given up.
    void WatchServiceSubLink();
    bool Bind(CTcpSocket& link, SubLinkKind kind, int index);
    bool IsServiceInUse() const;
    bool IsReclaimable(int index);

    CDvrDevice& m_device;
    const bool m_isSingleLink;
    COSEvent m_bindAnswered;

    os::Mutex m_lock;
    bool m_isClosed = false;
    os::Mutex m_mainLock;
    const std::unique_ptr<CTcpSocket> m_main;
    std::map<int, SubLink> m_subLinks;
    std::map<int, std::shared_ptr<Opening>> m_openings;
    std::multimap<int, RetiringLink> m_retiring;
};

} // namespace GX_LIB
