#pragma once

#include "simdevice/Options.h"
#include "simdevice/media/Source.h"
#include "simdevice/net/Link.h"

namespace sim {

using Clock = std::chrono::steady_clock;
inline constexpr Clock::time_point kNever = Clock::time_point::max();

// How the pieces of a stream are wrapped for the wire.
struct Envelope {
    Bytes header;            // with whatever precedes the stream's bytes in the body
    size_t lengthOffset = 4; // of the header's 32-bit body length
    Bytes ending;            // sent when the source has ended
    size_t minFirstPiece = 1;
};

// Carries a source over a link: paces it, cuts its frames and wraps the pieces.
class Feed {
public:
    // A null source makes a feed that sends only what it is handed.
    Feed(std::unique_ptr<Source> source, Envelope envelope, Pace pace, const Cutting& cutting);

    // Sends what is due. Returns when to call again; kNever also while waiting for the link to drain.
    Clock::time_point Pump(Link& link, Clock::time_point now);

    void SendFrame(Link& link, ByteView frame);

    // Sends the beginning of the next frame, stopping inside a packet.
    void Tear(Link& link);

    void Pause(bool paused) { m_paused = paused; }
    void SkipToKeyFrame();
    void Steer(bool backward, int speed);

private:
    Bytes Wrap(ByteView piece) const;
    void SendStep(Link& link, const Source::Step& step);

    std::unique_ptr<Source> m_source;
    Envelope m_envelope;
    Pace m_pace;
    Cutting m_cutting;
    std::minstd_rand m_random;
    Clock::time_point m_due;
    bool m_paused = false;
};

// For receivers that drop whatever follows a frame's end in a message.
Cutting WithinFrames(Cutting cutting);

} // namespace sim
