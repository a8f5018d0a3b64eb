/*
 * Stands in for wave hardware: each opener makes a device that works on the state of the object
 * the test holds. That object is captured by pointer, so it must outlive the opener as well as its
 * devices. Sample queues are guarded by a lock and flags are atomic. The paced loudspeaker has no
 * thread; it works out from the clock what has been played whenever it is asked or written to.
 */
#include "support/SoundDevices.h"

#include "KXMedia/KXAudio.h"
#include "os/Clock.h"

#include <utility>

namespace test {
namespace {

// The playing time of one buffer, in microseconds.
constexpr uint64_t kBufferUs = uint64_t(kWaveBufferSamples) * 1'000'000 / kAudioSampleRate;

} // namespace

class Microphone::Device final : public WaveInput {
public:
    explicit Device(Microphone& owner) : m_owner(owner) { m_owner.m_isOpen = true; }
    ~Device() override
    {
        // A buffer handed out counts as dealt with once the device closes, or IsDrained could
        // never become true. Buffers still queued stay counted.
        m_owner.m_unfinished -= m_handedOut;
        m_owner.m_isOpen = false;
    }

    // Gives nullopt when unplugged, an empty vector when nothing was said, and otherwise the
    // oldest buffer.
    std::optional<std::vector<int16_t>> Read() override
    {
        // The reader comes for more only when it has dealt with the last.
        m_owner.m_unfinished -= std::exchange(m_handedOut, 0);
        if (!m_owner.isPluggedIn)
            return std::nullopt;
        std::vector<int16_t> samples;
        CKXGuard guard(m_owner.m_lock);
        if (!m_owner.m_buffers.empty()) {
            samples = std::move(m_owner.m_buffers.front());
            m_owner.m_buffers.pop_front();
            // The buffer stays in the owner's count until the next Read or the device's end.
            m_handedOut = 1;
        }
        return samples;
    }

private:
    Microphone& m_owner;
    int m_handedOut = 0;
};

WaveInput::Opener Microphone::Opener()
{
    return [this] { return isPluggedIn ? std::make_unique<Device>(*this) : nullptr; };
}

void Microphone::Say(std::vector<int16_t> samples)
{
    CKXGuard guard(m_lock);
    // Counted under the same lock as the push, so no reader can finish a buffer before it is
    // counted.
    ++m_unfinished;
    m_buffers.push_back(std::move(samples));
}

class Loudspeaker::Device final : public WaveOutput {
public:
    explicit Device(Loudspeaker& owner) : m_owner(owner) { m_owner.m_isOpen = true; }
    ~Device() override { m_owner.m_isOpen = false; }

    bool HasFreeBuffer() override { return !m_owner.isFull; }
    bool IsIdle() override { return m_owner.isIdle; }
    // The queue is reported as either full or empty; Write records samples in both cases.
    size_t QueuedBuffers() override { return m_owner.isFull ? kWaveBufferCount : 0; }

    void Write(std::span<const int16_t, kWaveBufferSamples> samples) override
    {
        CKXGuard guard(m_owner.m_lock);
        m_owner.m_heard.append(reinterpret_cast<const char*>(samples.data()), samples.size_bytes());
    }

    bool SetVolume(uint16_t level) override
    {
        m_owner.volume = level;
        return true;
    }

private:
    Loudspeaker& m_owner;
};

WaveOutput::Opener Loudspeaker::Opener()
{
    return [this] { return std::make_unique<Device>(*this); };
}

std::string Loudspeaker::Heard() const
{
    CKXGuard guard(m_lock);
    return m_heard;
}

class PacedLoudspeaker::Device final : public WaveOutput {
public:
    explicit Device(PacedLoudspeaker& owner) : m_owner(owner) { m_owner.m_isOpen = true; }
    ~Device() override { m_owner.m_isOpen = false; }

    bool HasFreeBuffer() override { return QueuedBuffers() < kWaveBufferCount; }
    bool IsIdle() override { return QueuedBuffers() == 0; }
    size_t QueuedBuffers() override
    {
        CKXGuard guard(m_owner.m_lock);
        return m_owner.Queued();
    }

    void Write(std::span<const int16_t, kWaveBufferSamples> samples) override
    {
        CKXGuard guard(m_owner.m_lock);
        // Buffers that have played out must go first, or a queue that has run dry would still look
        // filled and the new buffer would get a start time in the past.
        m_owner.Advance();
        if (m_owner.m_queue.empty()) {
            m_owner.m_frontStartUs = os::TickUs();
            // The exchange yields the old flag: the first write adds 0, and each later write to a
            // dry queue adds 1.
            m_owner.m_underruns += std::exchange(m_owner.m_hasBegun, true);
        }
        m_owner.m_queue.emplace_back(samples.begin(), samples.end());
    }

    bool SetVolume(uint16_t) override { return true; }

private:
    PacedLoudspeaker& m_owner;
};

WaveOutput::Opener PacedLoudspeaker::Opener()
{
    return [this] { return std::make_unique<Device>(*this); };
}

// The caller holds the lock.
void PacedLoudspeaker::Advance() const
{
    const uint64_t now = os::TickUs();
    while (!m_queue.empty() && now - m_frontStartUs >= kBufferUs) {
        m_queue.pop_front();
        // Moves by a buffer's length, not to the present, so late calls cause no drift. With three
        // buffers queued and two and a half lengths gone, two are dropped and the third is half
        // played.
        m_frontStartUs += kBufferUs;
        // The start just moved on is also the moment the dropped buffer ended.
        m_untold.push_back(m_frontStartUs);
    }
    // The end times are in ascending order, so checking the front is enough.
    while (!m_untold.empty() && now - m_untold.front() >= tellsLateUs)
        m_untold.pop_front();
}

size_t PacedLoudspeaker::Queued() const
{
    Advance();
    return m_queue.size() + m_untold.size();
}

std::optional<int16_t> PacedLoudspeaker::Playing() const
{
    CKXGuard guard(m_lock);
    Advance();
    if (m_queue.empty())
        return std::nullopt;
    const uint64_t at = (os::TickUs() - m_frontStartUs) * kWaveBufferSamples / kBufferUs;
    // The clock is read again after Advance and may have passed the buffer's end, so the index is
    // held at the last sample.
    return m_queue.front()[std::min<size_t>(at, kWaveBufferSamples - 1)];
}

// A dry spell shows up only with the write that ends it, so running out after the last buffer is
// not counted.
int PacedLoudspeaker::Underruns() const
{
    CKXGuard guard(m_lock);
    return m_underruns;
}

} // namespace test
