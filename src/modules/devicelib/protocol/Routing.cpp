#include "devicelib/protocol/Routing.h"

#include "devicelib/protocol/QueryRequests.h"
#include "devicelib/protocol/ServiceRequests.h"

#include <algorithm>
#include <initializer_list>

namespace GX_LIB {

namespace {

using Type = DvrChannelType;

// Codes under which the alarm channel hears of things that devices do not send as alarms.
enum MadeUpAlarm : uint8_t { kConfigChanged = 0xFB, kNotice2 = 0xFC, kNotice3 = 0xFD, kRestartNeeded = 0xFF };
constexpr int kMadeUpAlarmSelector = 2;
constexpr size_t kAlarmCodeAt = 12;
constexpr size_t kMadeUpAlarmBody = 4;

// Byte 8 of the replies that it tells apart. The meanings are the devices'; these are where they go.
constexpr int kWorkStateSelector = 1;
constexpr int kAlarmStateSelectors[] = {3, 6, 8, 9};
constexpr int kDeviceStateSelectors[] = {4, 11, 12};
// A state reply without a body is a device state but for these.
constexpr int kBareOtherSelectors[] = {0, 10};
constexpr int kUsersStateSelector = 11;
constexpr int kDdnsNameSelector = 50; // of a channel query answer from a DDNS server
constexpr int kGpsSelector = 2;       // of an alarm, with kGpsAlarmCode in byte 12
constexpr int kNotice2Selector = 2, kNotice3Selector = 3;

// A list reply with this in byte 10 is the whole list; any other has its key in byte 17.
constexpr size_t kListFormAt = 10, kListKeyAt = 17;
constexpr int kWholeList = 1;
// Byte 9 of a configuration change: whether the device has to restart.
constexpr size_t kRestartFlagAt = 9;

template <size_t count>
bool IsAmong(int selector, const int (&selectors)[count])
{
    return std::find(std::begin(selectors), std::end(selectors), selector) != std::end(selectors);
}

class Router {
public:
    Router(const DvrPacket& packet, IRouteTarget& target)
        : m_packet(packet), m_target(target), m_selector(packet.Selector())
    {
    }

    void Route()
    {
        switch (m_packet.GetCommand()) {
        case Command::Media: return RouteMedia();
        case Command::DownloadData: return RouteDownload();
        case Command::StateReply: return m_packet.Body().empty() ? RouteBareState() : RouteState();
        case Command::Alarm:
        case Command::ExtraAlarm: return RouteAlarm();
        case Command::RecordList:
        case Command::RecordList2:
        case Command::RecordList3: return RouteRecordList();
        case Command::ListReply:
            return ToQuery(kQueryList, m_packet.U8(kListFormAt) == kWholeList ? 0 : m_packet.U8(kListKeyAt));
        case Command::NamesReply: return RouteNames();
        case Command::ConfigReply: return ToQuery(kQueryConfig, ConfigCodeOfReply(m_packet));
        case Command::InfoReply: return ToQuery(kQueryInfo, m_selector);
        case Command::UsersReply:
            return m_selector == kUsersStateSelector ? ToQuery(kQueryState) : To(Type::User, m_selector);
        case Command::ChannelQuery:
            return ToQuery(m_selector == kDdnsNameSelector && m_target.IsDdnsServer() ? kQueryDdnsName : kQueryChannel);
        case Command::SpecialConfigQuery: return ToQuery(kQueryConfig, kConfigSpecial);
        case Command::IoStateReply:
            return BySelector({{0, kQueryFirstStates}, {1, kQueryAlarmStates}, {5, kQueryOutputs}});
        case Command::StatusReply: return BySelector({{0, kQueryStatus0}, {1, kQueryStatus1}, {2, kQueryStatus2}});
        case Command::Time: return BySelector({{0, kQueryTime}});
        case Command::KeyFrame: return To(Type::Config, kSetKeyFrame);
        case Command::NameService: return To(Type::Config, kSetNameServiceReply);
        case Command::ConfigSet: return RouteConfigChange();
        case Command::DeviceNotice: return RouteNotice();
        case Command::Raw:
        case Command::RawQueryReply: return To(Type::RawQuery, kQueryRaw);
        case Command::RawConfigReply:
        case Command::RawConfigReply2: return To(Type::RawConfig, kSetRaw);
        case Command::AlarmOutput:
        case Command::OtherOutput:
        case Command::DeviceControl:
        case Command::ControlReply: return To(Type::Control);
        case Command::Talk: return To(Type::Talk);
        case Command::Transparent: return To(Type::Transparent, m_selector);
        case Command::UpgradeReply:
        case Command::UpgradeReply2: return To(Type::Upgrade);
        case Command::ImportEx:
        case Command::ExportEx:
        case Command::ImportReply:
        case Command::ExportReply: return RouteTransfer();
        case Command::Snapshot: return To(Type::Snapshot, m_selector);
        case Command::BindReply: return m_target.OnBindAnswered();
        default: return;
        }
    }

private:
    void To(Type type, int index = 0, int kind = 0) { m_target.Deliver({type, index, kind}, m_packet); }
    void ToQuery(int subType, int key = 0) { To(Type::Query, subType, key); }

    void BySelector(std::initializer_list<std::pair<int, DvrQueryType>> queries)
    {
        for (const auto& [selector, subType] : queries)
            if (selector == m_selector)
                ToQuery(subType);
    }

    void MakeUpAlarm(MadeUpAlarm code, uint8_t secondBodyByte = 0)
    {
        Bytes alarm = DvrPacketHeader(Command::Alarm).Selector(kMadeUpAlarmSelector).U8(kAlarmCodeAt, code).Build();
        alarm.resize(kHeaderSize + kMadeUpAlarmBody);
        alarm[kHeaderSize + 1] = secondBodyByte;
        m_target.Deliver({Type::Alarm}, DvrPacket(alarm));
    }

    void RouteMedia()
    {
        constexpr size_t kTagAt = 24;
        constexpr int kSnapshotTag = 10;
        constexpr int kMainStreamTag = 4;
        const int tag = m_packet.U8(kTagAt);
        if (m_selector == m_target.PreviewChannelNumber())
            To(Type::Preview);
        else if (tag == kSnapshotTag)
            To(Type::Snapshot, m_selector);
        else
            To(Type::Media, m_selector, tag > kMainStreamTag ? tag - kMainStreamTag : 0);
    }

    void RouteDownload()
    {
        constexpr size_t kMarkAt = 15;
        constexpr uint32_t kLastPacketMark = 18;
        const ChannelKey key{Type::Download, m_selector - 1};
        m_target.Deliver(key, m_packet);
        if (m_packet.U32(kMarkAt) == kLastPacketMark || m_packet.BodyLength() == 0)
            m_target.DeliverEnd(key);
    }

    void RouteBareState()
    {
        if (!IsAmong(m_selector, kBareOtherSelectors))
            ToQuery(kQueryState);
        ToQuery(kQueryState, kStateKeyOldAlarms);
        To(Type::Alarm);
    }

    void RouteState()
    {
        if (IsAmong(m_selector, kAlarmStateSelectors))
            To(Type::Alarm);
        else if (m_selector == kWorkStateSelector)
            ToQuery(kQueryWorkState);
        else if (IsAmong(m_selector, kDeviceStateSelectors))
            ToQuery(kQueryState);
    }

    void RouteAlarm()
    {
        if (m_packet.Body().empty())
            return;
        if (m_selector == kGpsSelector && m_packet.U8(kAlarmCodeAt) == kGpsAlarmCode)
            To(Type::Gps);
        ToQuery(kQueryState, kStateKeyAlarms);
        To(Type::Alarm);
    }

    void RouteRecordList()
    {
        if (!m_target.Deliver({Type::Query, kQueryRecords}, m_packet))
            ToQuery(kQueryRecordsWithExtra);
    }

    void RouteNames()
    {
        ToQuery(kQueryNames);
        ToQuery(kQueryConfig, kConfigNames);
    }

    void RouteConfigChange()
    {
        if (m_packet.U8(kRestartFlagAt) == 1)
            MakeUpAlarm(kRestartNeeded);
        MakeUpAlarm(kConfigChanged, 2);
        To(Type::Config, kSetReply);
    }

    void RouteNotice()
    {
        if (m_selector == kNotice2Selector || m_selector == kNotice3Selector)
            MakeUpAlarm(m_selector == kNotice2Selector ? kNotice2 : kNotice3);
    }

    void RouteTransfer()
    {
        if (m_selector == uint8_t(m_packet.GetCommand()))
            To(Type::Back);
    }

    const DvrPacket& m_packet;
    IRouteTarget& m_target;
    const int m_selector;
};

} // namespace

void DvrRoutePacket(const DvrPacket& packet, IRouteTarget& target)
{
    Router(packet, target).Route();
}

} // namespace GX_LIB
