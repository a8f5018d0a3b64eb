// The sound devices, for 8000 Hz, 16 bits and one channel. Their owners serialise the calls. Each closes when deleted.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

// 60 ms.
inline constexpr size_t kWaveBufferSamples = 480;
inline constexpr size_t kWaveBufferCount = 6;

class IAudioDevice {
public:
    virtual ~IAudioDevice() = default;
};

class WaveInput : public IAudioDevice {
public:
    using Opener = std::function<std::unique_ptr<WaveInput>()>;

    // The first microphone, else whichever the system picks; null without one. It records from then on.
    static std::unique_ptr<WaveInput> Open();
    // The oldest recorded buffer; empty while none is filled; nothing once the device has gone.
    virtual std::optional<std::vector<int16_t>> Read() = 0;
};

class WaveOutput : public IAudioDevice {
public:
    using Opener = std::function<std::unique_ptr<WaveOutput>()>;

    // Null without a loudspeaker.
    static std::unique_ptr<WaveOutput> Open();
    virtual bool HasFreeBuffer() = 0;
    // Nothing that was written is left to play: the device has run dry, or has not begun.
    virtual bool IsIdle() = 0;
    // Of the buffers written, those that have not been played to their end.
    virtual size_t QueuedBuffers() = 0;
    virtual void Write(std::span<const int16_t, kWaveBufferSamples> samples) = 0;
    virtual bool SetVolume(uint16_t level) = 0;
};
