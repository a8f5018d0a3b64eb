/*
 * Keeps the live streams, playbacks and talk of a login and sends each over the link that suits
 * it. The requests only change the tables m_live and m_service; Route then matches their entries
 * with the links that are there now and makes the live feeds. Pump and SendInLive call Route
 * first, so a stream with a link also has a feed.
 */
#include "simdevice/protocol/Streams.h"

#include "simdevice/media/LiveSources.h"
#include "simdevice/protocol/Packets.h"

namespace sim {
namespace {

// Talk shares m_service with the playbacks, and a negative key cannot clash with a channel.
constexpr int kTalkKey = -1;
constexpr int kSubStreamBase = 4; // in byte 24 of live data
constexpr int kTalkData = 2;

} // namespace

std::shared_ptr<Link> Streams::LinkAt(int index) const
{
    // A single link carries everything, whatever the index. Otherwise the result is null while no
    // usable link is bound there.
    if (m_singleLink)
        return m_singleLink;
    const auto found = m_links.find(index);
    return found != m_links.end() && found->second->Usable() ? found->second : nullptr;
}

void Streams::ChangeLive(const StreamChange& change)
{
    if (!change.open) {
        // A request reports a channel as closed when neither of its first two streams is open.
        for (const int stream : {0, 1, change.stream})
            m_live.erase({change.channel, stream});
        return;
    }

    // Creates the entry without a feed, which Route makes once there is a link. An open stream
    // that already has datagrams keeps them.
    Stream& stream = m_live[{change.channel, change.stream}];
    if (!stream.datagrams && (change.udpPort || change.multicast)) {
        const Options& options = m_state.options;
        Socket socket = change.multicast ? OpenDatagrams(options.multicastGroup,
                                                         static_cast<uint16_t>(options.multicastPort + change.channel))
                                         : OpenDatagrams("", *change.udpPort);
        stream.datagrams = std::make_shared<Link>(std::move(socket), Connection(), Link::Transport::Datagrams);
    }
}

void Streams::MakeKeyFrame(int channel, int stream)
{
    const auto found = m_live.find({channel, stream});
    if (found != m_live.end() && found->second.feed && m_state.options.obeysKeyFrameRequests)
        found->second.feed->SkipToKeyFrame();
}

bool Streams::SendInLive(int channel, int stream, ByteView frame)
{
    Route();
    const auto found = m_live.find({channel, stream});
    if (found == m_live.end() || !found->second.link)
        return false;
    found->second.feed->SendFrame(*found->second.link, frame);
    return true;
}

size_t Streams::CountLive(const std::function<bool(int, int)>& matches) const
{
    return std::count_if(m_live.begin(), m_live.end(), [&](const auto& live) {
        // Asks LiveLink and not stream.link, which is only as fresh as the last Route.
        return matches(live.first.first, live.first.second) && LiveLink(live.first, live.second);
    });
}

void Streams::Play(int channel, Feed feed)
{
    // Replaces a playback already on this channel. The entry has no link until the next Route.
    m_service[channel] = {.feed = std::move(feed)};
}

Feed* Streams::Playing(int channel)
{
    const auto found = m_service.find(channel);
    // Points into m_service, so it should not be kept across a Pump, where Route may erase the
    // entry.
    return found == m_service.end() ? nullptr : &*found->second.feed;
}

void Streams::Talk(bool on)
{
    if (!on)
        return StopPlay(kTalkKey);
    Play(kTalkKey, Feed(MakeMicrophone(FramingOf(m_state.options.talkVoice), m_state.options),
                        {.header = Packet(kTalk, {{8, kTalkData}})}, Pace::RealTime, m_state.options.cutting));
}

Clock::time_point Streams::Pump(Clock::time_point now)
{
    Route();
    // The earliest time at which a feed wants to be pumped again, or kNever without one.
    Clock::time_point due = kNever;
    const auto pump = [&](Stream& stream) {
        if (stream.link)
            due = std::min(due, stream.feed->Pump(*stream.link, now));
        if (stream.datagrams)
            stream.datagrams->Flush(0);
    };
    for (auto& [key, stream] : m_live)
        pump(stream);
    for (auto& [key, stream] : m_service)
        pump(stream);
    return due;
}

void Streams::Tear(const Link& link)
{
    const auto tear = [&](Stream& stream) {
        if (stream.link.get() == &link)
            stream.feed->Tear(*stream.link);
    };
    for (auto& [key, stream] : m_live)
        tear(stream);
    for (auto& [key, stream] : m_service)
        tear(stream);
}

std::shared_ptr<Link> Streams::LiveLink(const LiveKey& key, const Stream& stream) const
{
    // The smart stream has no link until the client has subscribed, so it gets no feed either.
    if (key.second == kSmartStream && !m_subscribed)
        return nullptr;
    return stream.datagrams ? stream.datagrams : LinkAt(key.first);
}

Feed Streams::MakeLiveFeed(int channel, int stream) const
{
    const Options& options = m_state.options;
    // Byte 24 is 0 for the main stream; stream 1 gives 4 + 1 = 5.
    Envelope envelope{.header = Packet(kLiveData, {{8, channel}, {24, stream ? kSubStreamBase + stream : 0}})};
    if (stream == kSmartStream)
        return {MakeAnalytics(options.channels.at(channel), options), envelope, Pace::RealTime,
                WithinFrames(options.cutting)};
    const ClipPtr clip = m_state.LiveClip(channel, stream);
    return {clip ? MakeCamera(clip, FramingOf(*clip), options) : nullptr, envelope, options.livePace, options.cutting};
}

// A live stream begins afresh on each new link; playback and talk end with theirs.
void Streams::Route()
{
    for (auto& [key, stream] : m_live) {
        std::shared_ptr<Link> link = LiveLink(key, stream);
        if (link && link != stream.link)
            stream.feed = MakeLiveFeed(key.first, key.second);
        // A lost link is stored as null, so even the same link coming back counts as new and gets
        // a fresh feed.
        stream.link = std::move(link);
    }

    const std::shared_ptr<Link> service = LinkAt(ServiceIndex());
    // Entries that never had a link are kept: a playback may be waiting for the service link to be
    // bound. This must come before the links are set below, or an ended playback would go on over
    // the new link.
    std::erase_if(m_service, [&](const auto& entry) { return entry.second.link && entry.second.link != service; });
    for (auto& [key, stream] : m_service)
        stream.link = service;
}

} // namespace sim
