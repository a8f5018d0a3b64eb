#include "support/SoundDevices.h"

#include <utility>

namespace test {

class Microphone::Device final : public WaveInput {
public:
    explicit Device(Microphone& owner) : m_owner(owner) { m_owner.m_isOpen = true; }
    ~Device() override
    {
        m_owner.m_unfinished -= m_handedOut;
        m_owner.m_isOpen = false;
    }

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
    ++m_unfinished;
    m_buffers.push_back(std::move(samples));
}

class Loudspeaker::Device final : public WaveOutput {
public:
    explicit Device(Loudspeaker& owner) : m_owner(owner) { m_owner.m_isOpen = true; }
    ~Device() override { m_owner.m_isOpen = false; }

    bool HasFreeBuffer() override { return !m_owner.isFull; }
    bool IsIdle() override { return m_owner.isIdle; }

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

} // namespace test
