#include "simdevice/protocol/Login.h"

#include "simdevice/media/LiveSources.h"
#include "simdevice/media/RecordingSource.h"
#include "simdevice/protocol/Archive.h"
#include "simdevice/protocol/Identity.h"
#include "simdevice/protocol/Packets.h"
#include "simdevice/protocol/Queries.h"

namespace sim {
namespace {

constexpr uint8_t kSingleLinkLogin = 0x20; // byte 3: through a relay, or on a link that the device opened
constexpr uint8_t kSubscribeOn = 2;
constexpr uint8_t kTalkOpen = 2;
constexpr uint8_t kTalkClose = 3;
constexpr size_t kMaxTalkBody = 1040;
constexpr size_t kSearchBody = 7;
constexpr uint8_t kPlayUntil = 1; // byte 27: bytes 28-31 hold the end
constexpr uint32_t kSmartSubscription = 735;
constexpr size_t kSmartSubscriptionSize = 72;

// What a device sends when it has nothing of what was asked.
class Nothing final : public Source {
    Step Next() override { return {}; }
};

Feed MakePlayback(const Options& options, const Recording& recording, const Request& request)
{
    const Bytes header = Packet(kPlayData, {{8, request[8]}});
    const Envelope envelope{.header = header, .ending = header};
    if (options.playsNothing)
        return {std::make_unique<Nothing>(), envelope, Pace::FullSpeed, options.cutting};
    if (!recording.clip) {
        const Cutting whole{.minBody = kMaxPacketSize - kHeaderSize};
        return {MakeStill(recording.jpeg), envelope, Pace::FullSpeed, whole};
    }

    const DateTime from = ReadDateTime(request.bytes, 9);
    const DateTime to = request[27] == kPlayUntil ? DateTime::Unpack(Get32(request.bytes, 28)) : recording.End();
    const bool backward = to < from;
    const Framing framing = backward ? Framing::PassThrough : FramingOf(*recording.clip);
    return {std::make_unique<RecordingSource>(recording, framing, from, backward ? recording.End() : to, backward),
            envelope, recording.pace.value_or(options.playbackPace), options.cutting};
}

} // namespace

Login::Login(State& state, std::shared_ptr<Link> link, Request login)
    : m_state(state), m_link(std::move(link)), m_login(std::move(login)),
      m_streams(state, m_login[3] == kSingleLinkLogin ? m_link : nullptr), m_transfers(state)
{
}

void Login::Handle(const Request& request)
{
    switch (request.Command()) {
    case kLoginTwin: return TakeTwin(request);
    case kKeepAlive: return KeepAlive(request);
    case kOpenMedia: return OpenMedia(request);
    case kRawQuery: return RawQuery(request);
    case kRawConfigure: return RawConfigure(request);

    case kKeyFrame: m_streams.MakeKeyFrame(request[8], request[9]); return m_link->Send(Packet(kKeyFrame));

    case kSubscribe: m_listensToAlarms |= request[8] == kSubscribeOn; return;

    case kSearch:
        if (request.Body().size() != kSearchBody)
            return m_state.Violation(request, "a search without an end time");
        m_searchAnswers.emplace_back(Clock::now() + m_state.options.searchDelay,
                                     SearchAnswer(m_state.options, request));
        return;

    case kPlay:
    case kDownload: return Play(request);

    case kStopPlay:
    case kPausePlay:
    case kSteerPlay: return ControlPlay(request);

    case kTalk:
    case kTalkSwitch: return Talk(request);

    case kUpgrade:
    case kCalibrate: return m_link->Send(m_transfers.Upgrade(request));

    case kImport:
    case kImportExtended: return m_link->Send(m_transfers.Import(request));

    case kExport:
    case kExportExtended: return m_link->Send(m_transfers.Export(request));

    case kOpenSerialPort:
    case kSerialData: return Serial(request);

    default: return Other(request);
    }
}

Clock::time_point Login::Pump(Clock::time_point now)
{
    while (!m_searchAnswers.empty() && m_searchAnswers.front().first <= now) {
        m_link->Send(m_searchAnswers.front().second);
        m_searchAnswers.pop_front();
    }
    const Clock::time_point due = m_searchAnswers.empty() ? kNever : m_searchAnswers.front().first;
    return std::min(due, m_streams.Pump(now));
}

void Login::TakeTwin(const Request& twin)
{
    if (!std::equal(twin.bytes.begin() + 1, twin.bytes.end(), m_login.bytes.begin() + 1, m_login.bytes.end()))
        m_state.Violation(twin, "the second login differs from the first");
    m_dialect = Dialect::Library;
}

void Login::KeepAlive(const Request& request)
{
    m_link->Send(m_dialect == Dialect::Library ? Packet(kStateReply, {{8, request[8]}}) : Packet(kKeepAlive));
}

void Login::OpenMedia(const Request& request)
{
    const auto changes = ReadMediaRequest(m_state, m_dialect, request);
    if (!changes)
        return m_state.Violation(request, "malformed media request");
    for (const StreamChange& change : *changes) {
        if (m_state.HasChannel(change.channel) && change.stream >= 0 && change.stream <= kSmartStream)
            m_streams.ChangeLive(change);
        else
            m_state.Violation(request, "no such channel or stream");
    }
}

void Login::Play(const Request& request)
{
    const Options& options = m_state.options;
    const int channel = request[8] - 1;
    const uint32_t cluster = Get32(request.bytes, 17);
    const DateTime from = ReadDateTime(request.bytes, 9);
    const bool picture = request[21] == 1;
    const Recording* recording = cluster ? FindRecording(options, channel, request[16], cluster)
                                         : FindRecording(options, channel, from, from, picture);
    if (!recording || picture != !recording->clip)
        return m_state.Violation(request, "no such recording");
    m_streams.Play(channel, MakePlayback(options, AsShown(options, *recording), request));
}

void Login::ControlPlay(const Request& request)
{
    constexpr uint8_t kPause = 0, kPausedState = 2;
    const int channel = request[8] - 1;
    if (!m_state.HasChannel(channel))
        return m_state.Violation(request, "no such channel");
    Feed* feed = m_streams.Playing(channel);
    if (!feed)
        return;

    const auto direction = static_cast<int8_t>(request[20]);
    if (request.Command() == kStopPlay)
        m_streams.StopPlay(channel);
    else if (request.Command() == kPausePlay)
        feed->Pause(request[1] == kPause || request[1] == kPausedState);
    else if (direction != 0)
        feed->Steer(direction < 0, static_cast<int8_t>(request[21]));
}

void Login::Talk(const Request& request)
{
    if (request.Command() == kTalkSwitch)
        m_streams.Talk(m_talking && request[12] == 1);
    else if (request.Body().empty())
        m_hasEndedTalk = !(m_talking = request[8] == kTalkOpen) && m_hasEndedTalk;
    else if (m_talking && request.Body().size() <= kMaxTalkBody)
        m_state.Heard(request.Body());
    else if (!m_hasEndedTalk)
        m_state.Violation(request, "talk audio that is too long, or outside a talk");
}

bool Login::EndTalk(bool closesLink)
{
    if (!std::exchange(m_talking, false))
        return false;
    m_hasEndedTalk = true;
    m_streams.Talk(false);
    const std::shared_ptr<Link> service = m_streams.LinkAt(m_streams.ServiceIndex());
    Link& link = service ? *service : *m_link;
    link.Send(Packet(kTalk, {{8, kTalkClose}}));
    if (closesLink && service)
        service->CloseWhenSent();
    return true;
}

// Item queries and serial data share this command.
void Login::RawQuery(const Request& request)
{
    if (const auto answer = ItemAnswer(m_state.options, request))
        m_link->Send(*answer);
    else if (m_serialPort)
        Serial(request);
    else
        m_link->Send(Packet(kRawQuery));
}

void Login::RawConfigure(const Request& request)
{
    if (request.Body().size() == kSmartSubscriptionSize && Get32(request.Body(), 0) == kSmartSubscription)
        m_streams.SubscribeToAnalytics();
    m_link->Send(Packet(kRawConfigure));
}

// The serial ports are wired to echo.
void Login::Serial(const Request& request)
{
    if (request.Command() == kOpenSerialPort)
        m_serialPort = static_cast<uint8_t>(request[8] - 1);
    else if (m_serialPort && !request.Body().empty())
        m_link->Send(Packet(kOpenSerialPort, {{8, *m_serialPort}}, request.Body()));
}

void Login::Other(const Request& request)
{
    if (const auto answer = AnswerQuery(m_state, request))
        m_link->Send(*answer);
    else
        m_state.Violation(request, "unknown command");
}

} // namespace sim
