#pragma once

#include "simdevice/State.h"
#include "simdevice/media/Feed.h"
#include "simdevice/protocol/MediaRequest.h"

namespace sim {

// The stream number under which a client opens a channel's analytics.
inline constexpr int kSmartStream = 4;

// The media of one login: what it has asked for, and the links that it has bound to carry it. A request and its bind
// travel on different connections, so a stream waits for its link.
class Streams {
public:
    // With a single link, everything travels on it.
    Streams(State& state, std::shared_ptr<Link> singleLink) : m_state(state), m_singleLink(std::move(singleLink)) {}

    // The index is the channel, or the number of channels for the service link.
    void Bind(int index, std::shared_ptr<Link> link) { m_links[index] = std::move(link); }
    std::shared_ptr<Link> LinkAt(int index) const;
    int ServiceIndex() const { return static_cast<int>(m_state.options.channels.size()); }

    void ChangeLive(const StreamChange& change);
    void SubscribeToAnalytics() { m_subscribed = true; }
    void MakeKeyFrame(int channel, int stream);
    bool SendInLive(int channel, int stream, ByteView frame);
    size_t CountLive(const std::function<bool(int channel, int stream)>& matches) const;

    void Play(int channel, Feed feed);
    void StopPlay(int channel) { m_service.erase(channel); }
    Feed* Playing(int channel);
    void Talk(bool on);

    Clock::time_point Pump(Clock::time_point now);
    void Tear(const Link& link);

private:
    struct Stream {
        std::optional<Feed> feed;
        std::shared_ptr<Link> link; // null until the feed has begun
        std::shared_ptr<Link> datagrams;
    };
    using LiveKey = std::pair<int, int>; // channel and stream

    std::shared_ptr<Link> LiveLink(const LiveKey& key, const Stream& stream) const;
    Feed MakeLiveFeed(int channel, int stream) const;
    void Route();

    State& m_state;
    std::shared_ptr<Link> m_singleLink;
    std::map<int, std::shared_ptr<Link>> m_links;
    std::map<LiveKey, Stream> m_live;
    std::map<int, Stream> m_service; // playback by channel, and talk
    bool m_subscribed = false;
};

} // namespace sim
