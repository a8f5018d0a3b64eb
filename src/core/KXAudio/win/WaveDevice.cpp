#include "KXAudio/WaveDevice.h"

#include "KXMedia/KXAudio.h"
#include "os/win/Windows.h"

#include <mmsystem.h>

#include <algorithm>
#include <array>

// No wave callback is used: it may call almost nothing, and the owners' threads look in every 10 ms anyway.
namespace {

constexpr WAVEFORMATEX kFormat{.wFormatTag = WAVE_FORMAT_PCM,
                               .nChannels = 1,
                               .nSamplesPerSec = kAudioSampleRate,
                               .nAvgBytesPerSec = kAudioSampleRate * sizeof(int16_t),
                               .nBlockAlign = sizeof(int16_t),
                               .wBitsPerSample = 16};

struct WaveBuffer {
    WAVEHDR header{};
    std::array<int16_t, kWaveBufferSamples> samples{};

    WAVEHDR* ResetHeader()
    {
        header = {.lpData = reinterpret_cast<char*>(samples.data()), .dwBufferLength = sizeof(samples)};
        return &header;
    }

    // The driver sets the flag from a thread of its own.
    bool IsDone() const { return static_cast<const volatile DWORD&>(header.dwFlags) & WHDR_DONE; }
};

// A device gives its buffers back in the order in which it got them.
class BufferRing {
public:
    WaveBuffer& Oldest() { return m_buffers[m_oldest]; }
    void Advance() { m_oldest = (m_oldest + 1) % m_buffers.size(); }
    auto begin() { return m_buffers.begin(); }
    auto end() { return m_buffers.end(); }

private:
    std::array<WaveBuffer, kWaveBufferCount> m_buffers;
    size_t m_oldest = 0;
};

class Microphone final : public WaveInput {
public:
    explicit Microphone(HWAVEIN device) : m_device(device)
    {
        for (WaveBuffer& buffer : m_ring)
            Offer(buffer);
        m_works &= waveInStart(m_device) == MMSYSERR_NOERROR;
    }

    ~Microphone() override
    {
        waveInReset(m_device);
        for (WaveBuffer& buffer : m_ring)
            waveInUnprepareHeader(m_device, &buffer.header, sizeof(WAVEHDR));
        waveInClose(m_device);
    }

    std::optional<std::vector<int16_t>> Read() override
    {
        if (!m_works)
            return std::nullopt;
        std::vector<int16_t> samples;
        if (WaveBuffer& buffer = m_ring.Oldest(); buffer.IsDone()) {
            const size_t count = std::min<size_t>(buffer.header.dwBytesRecorded / sizeof(int16_t), kWaveBufferSamples);
            samples.assign(buffer.samples.begin(), buffer.samples.begin() + count);
            waveInUnprepareHeader(m_device, &buffer.header, sizeof(WAVEHDR));
            Offer(buffer);
            m_ring.Advance();
        }
        return samples;
    }

private:
    void Offer(WaveBuffer& buffer)
    {
        m_works &= waveInPrepareHeader(m_device, buffer.ResetHeader(), sizeof(WAVEHDR)) == MMSYSERR_NOERROR &&
                   waveInAddBuffer(m_device, &buffer.header, sizeof(WAVEHDR)) == MMSYSERR_NOERROR;
    }

    const HWAVEIN m_device;
    BufferRing m_ring;
    bool m_works = true;
};

class Loudspeaker final : public WaveOutput {
public:
    explicit Loudspeaker(HWAVEOUT device) : m_device(device) {}

    ~Loudspeaker() override
    {
        waveOutReset(m_device);
        for (WaveBuffer& buffer : m_ring)
            Reclaim(buffer);
        waveOutClose(m_device);
    }

    bool HasFreeBuffer() override { return IsFree(m_ring.Oldest()); }

    bool IsIdle() override
    {
        return std::all_of(m_ring.begin(), m_ring.end(), [](const WaveBuffer& buffer) { return IsFree(buffer); });
    }

    size_t QueuedBuffers() override
    {
        return size_t(
            std::count_if(m_ring.begin(), m_ring.end(), [](const WaveBuffer& buffer) { return !IsFree(buffer); }));
    }

    void Write(std::span<const int16_t, kWaveBufferSamples> samples) override
    {
        WaveBuffer& buffer = m_ring.Oldest();
        Reclaim(buffer);
        std::copy(samples.begin(), samples.end(), buffer.samples.begin());
        if (waveOutPrepareHeader(m_device, &buffer.header, sizeof(WAVEHDR)) == MMSYSERR_NOERROR &&
            waveOutWrite(m_device, &buffer.header, sizeof(WAVEHDR)) == MMSYSERR_NOERROR)
            m_ring.Advance();
        else
            Reclaim(buffer);
    }

    bool SetVolume(uint16_t level) override
    {
        return waveOutSetVolume(m_device, MAKELONG(level, level)) == MMSYSERR_NOERROR;
    }

private:
    static bool IsFree(const WaveBuffer& buffer) { return buffer.header.dwFlags == 0 || buffer.IsDone(); }

    void Reclaim(WaveBuffer& buffer)
    {
        if (buffer.header.dwFlags & WHDR_PREPARED)
            waveOutUnprepareHeader(m_device, &buffer.header, sizeof(WAVEHDR));
        buffer.ResetHeader();
    }

    const HWAVEOUT m_device;
    BufferRing m_ring;
};

} // namespace

std::unique_ptr<WaveInput> WaveInput::Open()
{
    for (UINT id : {0u, WAVE_MAPPER}) {
        if (HWAVEIN device; waveInOpen(&device, id, &kFormat, 0, 0, CALLBACK_NULL) == MMSYSERR_NOERROR)
            return std::make_unique<Microphone>(device);
    }
    return nullptr;
}

std::unique_ptr<WaveOutput> WaveOutput::Open()
{
    constexpr int kAttempts = 2;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (HWAVEOUT device; waveOutOpen(&device, WAVE_MAPPER, &kFormat, 0, 0, CALLBACK_NULL) == MMSYSERR_NOERROR)
            return std::make_unique<Loudspeaker>(device);
    }
    return nullptr;
}
