#include "devicelib/protocol/Routing.h"

#include "devicelib/protocol/QueryRequests.h"
#include "devicelib/protocol/ServiceRequests.h"

#include <initializer_list>

namespace GX_LIB {

namespace {

using Type = DvrChannelType;

// Codes under which the alarm channel hears of things that devices do not send as alarms.
enum MadeUpAlarm : uint8_t { kConfigChanged = 0xFB, kNotice2 = 0xFC, kNotice3 = 0xFD, kRestartNeeded = 0xFF };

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
        case Command::ListReply: return ToQuery(kQueryList, m_packet.U8(10) == 1 ? 0 : m_packet.U8(17));
        case Command::NamesReply: return RouteNames();
        case Command::ConfigReply: return ToQuery(kQueryConfig, ConfigCodeOfReply(m_packet));
        case Command::InfoReply: return ToQuery(kQueryInfo, m_selector);
        case Command::UsersReply: return m_selector == 11 ? ToQuery(kQueryState) : To(Type::User, m_selector);
        case Command::ChannelQuery:
            return ToQuery(m_selector == 50 && m_target.IsDdnsServer() ? kQueryDdnsName : kQueryChannel);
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
        Bytes alarm = DvrPacketHeader(Command::Alarm).Selector(2).U8(12, code).Build();
        alarm.resize(kHeaderSize + 4);
        alarm[kHeaderSize + 1] = secondBodyByte;
        m_target.Deliver({Type::Alarm}, DvrPacket(alarm));
    }

    void RouteMedia()
    {
        constexpr int kSnapshotTag = 10;
        constexpr int kMainStreamTag = 4;
        const int tag = m_packet.U8(24);
        if (m_selector == m_target.PreviewChannelNumber())
            To(Type::Preview);
        else if (tag == kSnapshotTag)
            To(Type::Snapshot, m_selector);
        else
            To(Type::Media, m_selector, tag > kMainStreamTag ? tag - kMainStreamTag : 0);
    }

    void RouteDownload()
    {
        constexpr uint32_t kLastPacketMark = 18;
        const ChannelKey key{Type::Download, m_selector - 1};
        m_target.Deliver(key, m_packet);
        if (m_packet.U32(15) == kLastPacketMark || m_packet.BodyLength() == 0)
            m_target.DeliverEnd(key);
    }

    void RouteBareState()
    {
        if (m_selector != 0 && m_selector != 10)
            ToQuery(kQueryState);
        ToQuery(kQueryState, kStateKeyOldAlarms);
        To(Type::Alarm);
    }

    void RouteState()
    {
        if (m_selector == 3 || m_selector == 6 || m_selector == 8 || m_selector == 9)
            To(Type::Alarm);
        else
            BySelector({{1, kQueryWorkState}, {4, kQueryState}, {11, kQueryState}, {12, kQueryState}});
    }

    void RouteAlarm()
    {
        if (m_packet.Body().empty())
            return;
        if (m_selector == 2 && m_packet.U8(12) == kGpsAlarmCode)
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
        if (m_packet.U8(9) == 1)
            MakeUpAlarm(kRestartNeeded);
        MakeUpAlarm(kConfigChanged, 2);
        To(Type::Config, kSetReply);
    }

    void RouteNotice()
    {
        if (m_selector == 2 || m_selector == 3)
            MakeUpAlarm(m_selector == 2 ? kNotice2 : kNotice3);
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
