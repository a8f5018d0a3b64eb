/*
 * Turns the steps of a source into packets on a link at the chosen pace. Pump collects the steps
 * that are due, SendStep joins their frames or keeps them apart, SendFrame cuts at random sizes,
 * and Wrap puts the envelope's header before each piece. Once the source has ended or been torn it
 * is dropped, and Pump returns kNever from then on.
 */
#include "simdevice/media/Feed.h"

namespace sim {
namespace {

// A stream that was held up for longer goes on from now instead of catching up.
constexpr std::chrono::milliseconds kMaxLag(500);

// So that one fast stream cannot starve the others or the requests.
constexpr int kMaxStepsPerPump = 8;

} // namespace

Feed::Feed(std::unique_ptr<Source> source, Envelope envelope, Pace pace, const Cutting& cutting)
    : m_source(std::move(source)), m_envelope(std::move(envelope)), m_pace(pace), m_cutting(cutting),
      m_random(cutting.seed)
{
}

Clock::time_point Feed::Pump(Link& link, Clock::time_point now)
{
    if (!m_source || m_paused || !link.WantsMedia())
        return kNever;
    // A due time 600 ms back is moved to now; one 400 ms back is kept, and the loop below catches
    // up step by step.
    if (m_due + kMaxLag < now)
        m_due = now;

    Source::Step batch;
    bool ended = false;
    // At full speed m_due does not move, so the step limit or the end of the source stops the
    // loop.
    for (int steps = 0; steps < kMaxStepsPerPump && m_due <= now && !ended; ++steps) {
        Source::Step step = m_source->Next();
        ended = step.frames.empty();
        std::move(step.frames.begin(), step.frames.end(), std::back_inserter(batch.frames));
        if (m_pace != Pace::FullSpeed)
            m_due += step.duration * (m_pace == Pace::HalfSpeed ? 2 : 1);
    }
    SendStep(link, batch);
    if (!ended)
        return m_due;

    link.Send(m_envelope.ending);
    m_source.reset();
    return kNever;
}

void Feed::SendStep(Link& link, const Source::Step& step)
{
    Bytes joined;
    for (const Bytes& frame : step.frames) {
        if (m_cutting.acrossFrames)
            Append(joined, frame);
        else
            SendFrame(link, frame);
    }
    SendFrame(link, joined);
}

void Feed::SendFrame(Link& link, ByteView frame)
{
    // At least 1, or the loop below could stand still. The upper bound is raised to match, since
    // the distribution needs its bounds in order.
    const size_t smallest = std::max<size_t>(m_cutting.minBody, 1);
    std::uniform_int_distribution<size_t> sizes(smallest, std::max(smallest, m_cutting.maxBody));
    for (size_t sent = 0; sent < frame.size();) {
        const size_t wanted = std::max(sizes(m_random), sent == 0 ? m_envelope.minFirstPiece : 0);
        const ByteView piece = frame.subspan(sent, std::min(wanted, frame.size() - sent));
        link.Send(Wrap(piece));
        sent += piece.size();
    }
}

void Feed::Tear(Link& link)
{
    const Source::Step step = m_source ? m_source->Next() : Source::Step();
    m_source.reset();
    if (step.frames.empty() || !link.Usable())
        return;

    const ByteView frame = step.frames.front();
    const size_t half = frame.size() / 2;
    link.Send(Wrap(frame.first(half)));
    Bytes rest = Wrap(frame.subspan(half));
    // Cut after Wrap has written the length, so the packet promises more than arrives: of a
    // 101-byte frame, 50 bytes go in the first packet and 25 of the other 51 in the second.
    rest.resize(rest.size() - (frame.size() - half + 1) / 2);
    link.Send(rest);
    link.CloseWhenSent();
}

void Feed::SkipToKeyFrame()
{
    if (m_source)
        m_source->SkipToKeyFrame();
}

void Feed::Steer(bool backward, int speed)
{
    if (m_source)
        m_source->Steer(backward, speed);
}

Bytes Feed::Wrap(ByteView piece) const
{
    Bytes packet = m_envelope.header;
    Append(packet, piece);
    // The length includes whatever the header holds beyond kHeaderSize, so the header must not be
    // shorter than that.
    Put32(packet, m_envelope.lengthOffset, packet.size() - kHeaderSize);
    return packet;
}

Cutting WithinFrames(Cutting cutting)
{
    cutting.acrossFrames = false;
    return cutting;
}

} // namespace sim
