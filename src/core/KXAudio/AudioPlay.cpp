#include "KXAudio/AudioPlay.h"

#include "KXMedia/KXG711.h"
#include "os/Clock.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr int kPassMs = 10;
// Of sound that has piled up beyond this, about a second, the oldest is dropped, so that the delay never grows and what
// is left plays on. It is counted in samples, so PCM keeps as long a backlog as G.711: decoded AAC comes in bursts of
// several frames of up to 128 ms, while a device that has just started may hold its first buffers a fifth of a second
// longer than they play.
constexpr size_t kMostBufferedSamples = 8192;
// A device with nothing left to play starts again only after sound has piled up for this long, and meanwhile the
// backlog may also hold what the device would. Sound comes in bursts, as a camera sends several frames in one packet,
// and a device that started at once would run dry before each burst.
constexpr uint64_t kCushionMs = 200;
// A packet whose time is further than this from where the sound before it ends starts the sound's times afresh. Closer,
// it is taken to follow on: the time that a packet carries is often when it came, which the network's jitter moves.
constexpr int64_t kTimeSlipUs = 100'000;
constexpr int64_t kUsPerSecond = 1'000'000;

} // namespace

int IAudioPlay::Attach(void* user)
{
    const CKXGuard threadGuard(m_threadLock);
    const CKXGuard guard(m_deviceLock);
    if (!user || std::find(m_users.begin(), m_users.end(), user) != m_users.end())
        return kOk;
    m_users.push_back(user);
    m_hasPlayed = false;
    DropSound();
    m_clock.Forget();
    m_backlog.Disarm();
    if (!m_thread) {
        m_thread = std::make_unique<CKXThreadWorker>("IAudioPlay");
        m_thread->Attach(this, KXCallback<&IAudioPlay::OnThread>);
    }
    return kOk;
}

int IAudioPlay::Detach(void* user)
{
    const CKXGuard threadGuard(m_threadLock);
    std::unique_lock lock(m_deviceLock);
    if (!user || (!m_users.empty() && m_users.back() == user)) {
        DropSound();
        m_clock.Forget();
        m_backlog.Disarm();
    }
    std::erase_if(m_users, [&](void* each) { return !user || each == user; });
    if (m_users.empty()) {
        lock.unlock();
        m_thread.reset();
        lock.lock();
        m_device.reset();
        m_clock.Clear();
    }
    return kOk;
}

int IAudioPlay::PlayPacket(void* user, const CPacket* packet)
{
    if (!packet || !packet->IsAudioFrame())
        return kBadArgument;
    const CKXGuard guard(m_deviceLock);
    if (m_users.empty() || m_users.back() != user)
        return kWrongState;
    if (std::exchange(m_soundCodec, packet->GetMediaType()) != packet->GetMediaType())
        DropSound();
    // Before the packet lands: sound that comes in bursts has drained furthest then.
    CutStandingBacklog();
    ByteSpan payload = packet->Payload();
    const size_t skipped = std::min(m_bytesToSkip, payload.size());
    m_bytesToSkip -= skipped;
    payload = payload.subspan(skipped);
    if (!payload.empty())
        NoteTime(*packet, skipped, m_sound.size());
    m_sound.insert(m_sound.end(), payload.begin(), payload.end());
    const size_t mostSamples = kMostBufferedSamples + (m_idleSince ? kWaveBufferCount * kWaveBufferSamples : 0);
    if (BufferedSamples() > mostSamples)
        DropSamples(BufferedSamples() - mostSamples);
    FeedOutput();
    return kOk;
}

int IAudioPlay::SetVolume(int percent)
{
    const CKXGuard guard(m_deviceLock);
    m_volumePercent = std::clamp(percent, 0, 100);
    return ApplyVolume();
}

int IAudioPlay::GetPlayingTime(void* user, CKXTime& time)
{
    const CKXGuard guard(m_deviceLock);
    if (m_users.empty() || m_users.back() != user)
        return kWrongState;
    if (!m_device)
        return kEmpty;
    const uint64_t now = os::TickUs();
    m_clock.Observe(m_device->QueuedBuffers(), now);
    const std::optional<int64_t> playing = m_clock.PlayingUs(now);
    if (!playing)
        return kEmpty;
    time = CKXTime::FromCalendarMs(*playing / 1000);
    return kOk;
}

int IAudioPlay::ApplyVolume()
{
    const auto level = uint16_t(std::max(m_volumePercent * UINT16_MAX / 100, 1));
    return !m_device || m_device->SetVolume(level) ? kOk : kFailed;
}

void IAudioPlay::OnThread(const CKXMessageT* message, uint64_t, int* wait)
{
    *wait = kPassMs;
    if (message && message->id == kMessageAttached)
        OpenDevice();
    const CKXGuard guard(m_deviceLock);
    CutStandingBacklog();
    FeedOutput();
}

// Opening can take long, and players must not wait for it.
void IAudioPlay::OpenDevice()
{
    std::unique_ptr<WaveOutput> device = m_openDevice();
    const CKXGuard guard(m_deviceLock);
    m_device = std::move(device);
    m_clock.Clear();
    ApplyVolume();
}

void IAudioPlay::DropSound()
{
    m_sound.clear();
    m_bytesToSkip = 0;
    m_soundStartUs.reset();
    m_backlog.Restart();
}

void IAudioPlay::DropSamples(size_t count)
{
    const size_t bytes = count * (BufferBytes() / kWaveBufferSamples);
    const size_t buffered = std::min(bytes, m_sound.size());
    m_sound.erase(m_sound.begin(), m_sound.begin() + ptrdiff_t(buffered));
    m_bytesToSkip = bytes - buffered;
    if (m_soundStartUs)
        *m_soundStartUs += DurationUs(buffered);
}

// What the device still has to play counts as much as what waits here: a full wave-out queue is delay too.
void IAudioPlay::CutStandingBacklog()
{
    if (!m_device || m_idleSince || (m_sound.empty() && m_device->IsIdle()))
        return m_backlog.Restart();
    if (const size_t surplus = m_backlog.Observe(m_device->QueuedBuffers(), BufferedSamples(), os::TickUs()))
        DropSamples(surplus);
}

size_t IAudioPlay::BufferBytes() const
{
    return m_soundCodec == kCodecPcm ? kWaveBufferSamples * sizeof(int16_t) : kWaveBufferSamples;
}

size_t IAudioPlay::BufferedSamples() const
{
    return m_sound.size() / (BufferBytes() / kWaveBufferSamples);
}

int64_t IAudioPlay::DurationUs(size_t bytes) const
{
    return int64_t(bytes / (BufferBytes() / kWaveBufferSamples)) * kUsPerSecond / kAudioSampleRate;
}

void IAudioPlay::NoteTime(const CPacket& packet, size_t skippedBytes, size_t bufferedBytes)
{
    if (!packet.GetTime().IsSet()) {
        m_soundStartUs.reset();
        return;
    }
    const int64_t startUs =
        packet.GetTime().ToCalendarMs() * 1000 + DurationUs(skippedBytes) - DurationUs(bufferedBytes);
    if (!m_soundStartUs || bufferedBytes == 0 || std::abs(startUs - *m_soundStartUs) > kTimeSlipUs)
        m_soundStartUs = startUs;
}

bool IAudioPlay::HasCushion()
{
    if (m_sound.empty() || !m_device->IsIdle()) {
        m_idleSince.reset();
        return true;
    }
    m_backlog.Restart();
    const uint64_t now = os::TickMs();
    // Run dry while sound still comes: a stall, whose backlog may follow at once.
    if (!m_idleSince && m_hasPlayed)
        m_backlog.ExpectStallBacklog();
    return now - m_idleSince.emplace(m_idleSince.value_or(now)) >= kCushionMs;
}

void IAudioPlay::FeedOutput()
{
    if (m_device)
        m_clock.Observe(m_device->QueuedBuffers(), os::TickUs());
    if (!m_device || !HasCushion())
        return;
    std::array<int16_t, kWaveBufferSamples> samples;
    const size_t needed = BufferBytes();
    while (m_device && m_sound.size() >= needed && m_device->HasFreeBuffer()) {
        switch (m_soundCodec) {
        case kCodecG711A: KX_G711AlawExpand(m_sound.data(), int(needed), samples.data()); break;
        case kCodecG711U: KX_G711UlawExpand(m_sound.data(), int(needed), samples.data()); break;
        case kCodecPcm: std::memcpy(samples.data(), m_sound.data(), needed); break;
        default: return DropSound();
        }
        m_device->Write(samples);
        m_clock.OnWritten(m_soundStartUs, os::TickUs());
        if (m_soundStartUs)
            *m_soundStartUs += DurationUs(needed);
        m_hasPlayed = true;
        m_sound.erase(m_sound.begin(), m_sound.begin() + ptrdiff_t(needed));
    }
}
