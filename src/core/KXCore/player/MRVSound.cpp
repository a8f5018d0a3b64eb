#include "KXCore/player/MRVSound.h"

#include "KXCore/KXCore.h"
#include "KXMedia/Forward.h"

namespace {

bool NeedsCodec(const CPacket& packet)
{
    const int codec = packet.GetMediaType();
    return codec == kCodecAac || codec == kCodecG726 || codec == kCodecG726Ex;
}

} // namespace

void MRVSound::Shutdown()
{
    DestroyAudioCodec();
    StopAudioPlay();
}

int MRVSound::StartAudioPlay()
{
    KXPtr<IKXAudioPlay> output = KXCore_Create<IKXAudioPlay>();
    if (!output)
        return kNotSupported;
    output->Attach(m_owner);
    output->EnableUser(m_owner, true);

    CKXGuard guard(m_lock);
    m_output = std::move(output);
    return kOk;
}

void MRVSound::StopAudioPlay()
{
    const KXPtr<IKXAudioPlay> output = KX_TakeGuarded(m_lock, m_output);
    ForwardTo(output, &IKXAudioPlay::Detach, m_owner);
}

int MRVSound::SetVolume(int percent)
{
    CKXGuard guard(m_lock);
    return ForwardTo(m_output, &IKXAudioPlay::SetVolume, percent);
}

int MRVSound::PlayAudio(CPacket& packet)
{
    bool isOn = false;
    {
        CKXGuard guard(m_lock);
        isOn = bool(m_output);
        if (isOn && !NeedsCodec(packet))
            return m_output->PlayPacket(m_owner, &packet);
    }
    if (!isOn)
        DestroyAudioCodec();
    else if (CreateAudioCodec() == kOk)
        m_codec->Decode(&packet);
    return kOk;
}

void MRVSound::PlayDecoded(CPacket& packet)
{
    CKXGuard guard(m_lock);
    ForwardTo(m_output, &IKXAudioPlay::PlayPacket, m_owner, &packet);
}

std::optional<CKXTime> MRVSound::PlayingTime()
{
    CKXTime time = CKXTime::FromPacked(0);
    CKXGuard guard(m_lock);
    if (!m_output || m_output->GetPlayingTime(m_owner, time) != kOk)
        return std::nullopt;
    return time;
}

int MRVSound::CreateAudioCodec()
{
    if (m_codec)
        return kOk;

    KXPtr<IKXAudioCodec> codec = KXCore_Create<IKXAudioCodec>();
    if (!codec)
        return kFailed;
    if (const int result = codec->Open(false); result != kOk)
        return result;
    codec->Connect(m_owner, m_onCodecEvent);
    m_codec = std::move(codec);
    return kOk;
}

void MRVSound::DestroyAudioCodec()
{
    if (const KXPtr<IKXAudioCodec> codec = std::move(m_codec)) {
        codec->Disconnect(m_owner, m_onCodecEvent);
        codec->Close();
    }
}
