#include "KXAudio/AudioCap.h"

#include "KXMedia/KXG711.h"
#include "kxbase/KXLog.h"

#include <cstring>

namespace {

constexpr int kPassMs = 10;
constexpr size_t kPacketBytes = 480;

} // namespace

IAudioCap::IAudioCap(WaveInput::Opener openDevice)
    : m_openDevice(std::move(openDevice)), m_thread(new CKXThreadWorker("IAudioCap"), &CKXThread::Destroy)
{
    m_thread->Attach(this, KXCallback<&IAudioCap::OnThread>);
}

IAudioCap::~IAudioCap()
{
    // Before the device and the sound go. On the thread itself it waits for nothing.
    m_thread->Detach(this, KXCallback<&IAudioCap::OnThread>);
}

int IAudioCap::SetCodec(int codec)
{
    m_codec = codec;
    return kOk;
}

int IAudioCap::SetActive(bool active)
{
    m_isActive = active;
    return kOk;
}

void IAudioCap::OnThread(const CKXMessageT*, uint64_t, int* wait)
{
    *wait = kPassMs;
    if (!m_device && !(m_device = m_openDevice()))
        return;
    const auto samples = m_device->Read();
    if (!samples) {
        KX_REPORT_FAILURE("IAudioCap::OnThread");
        m_device.reset();
    } else if (!samples->empty()) {
        *wait = 0;
        // A subscriber may release the object; none is had while another thread destroys it.
        if (const KXPtr<IAudioCap> self = KXTryRetain(this); self && m_isActive) {
            Accumulate(*samples);
            EmitWholePackets();
        }
    }
}

void IAudioCap::Accumulate(std::span<const int16_t> samples)
{
    // No packet may mix two codecs.
    const int codec = m_codec;
    if (std::exchange(m_soundCodec, codec) != codec)
        m_sound.clear();

    const size_t held = m_sound.size();
    m_sound.resize(held + (codec == kCodecPcm ? samples.size_bytes() : samples.size()));
    switch (codec) {
    case kCodecG711A: KX_G711AlawCompress(samples.data(), int(samples.size()), &m_sound[held]); break;
    case kCodecG711U: KX_G711UlawCompress(samples.data(), int(samples.size()), &m_sound[held]); break;
    case kCodecPcm: std::memcpy(&m_sound[held], samples.data(), samples.size_bytes()); break;
    default: m_sound.clear(); break;
    }
}

void IAudioCap::EmitWholePackets()
{
    for (; m_sound.size() >= kPacketBytes; m_sound.erase(m_sound.begin(), m_sound.begin() + kPacketBytes)) {
        if (const KXPtr<CPacket> packet = KX_CreateAudioPacket(m_soundCodec, {m_sound.data(), kPacketBytes})) {
            packet->StampNow();
            Emit(KXEvent::PacketReceived, packet.Get());
        }
    }
}
